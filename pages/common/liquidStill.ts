// A resting liquid shown as a copy of its frame. A video element, even paused, is composited
// from its decoded frame on every frame the page draws (here: every step of the breathing),
// which cost the widget most of each frame; a canvas holding the same picture costs what any
// still image costs. The video is shown again before it moves.
import { type RefObject } from 'preact';
import { useEffect, useState } from 'preact/hooks';

const HAVE_CURRENT_DATA = 2;

/** Copies the video's current frame into the canvas; false while there is no settled frame. */
export function captureFrame(video: HTMLVideoElement, canvas: HTMLCanvasElement): boolean {
  if (video.readyState < HAVE_CURRENT_DATA || video.seeking || !video.videoWidth || !video.videoHeight) return false;
  try {
    // A canvas drawn by the CPU is painted into its parent's layer like an image, instead of
    // becoming a layer of its own that is composited (with its mask and filter) on every frame.
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) return false;
    if (canvas.width !== video.videoWidth) canvas.width = video.videoWidth;
    if (canvas.height !== video.videoHeight) canvas.height = video.videoHeight;
    context.drawImage(video, 0, 0);
    return true;
  } catch {
    return false;
  }
}

/** Whether the canvas holds the resting frame and stands in for the video. */
export function useStillLiquid(
  resting: boolean,
  video: RefObject<HTMLVideoElement>,
  canvas: RefObject<HTMLCanvasElement>,
): boolean {
  const [still, setStill] = useState(false);
  useEffect(() => {
    setStill(false);
    const element = video.current;
    const target = canvas.current;
    if (!resting || !element || !target) return;
    const tryCapture = () => {
      if (!captureFrame(element, target)) return false;
      setStill(true);
      return true;
    };
    if (tryCapture()) return;
    // The frame is not there yet (first data, or a seek still pending): take it when it is.
    const events = ['seeked', 'loadeddata'] as const;
    const onReady = () => {
      if (tryCapture()) stopWaiting();
    };
    const stopWaiting = () => events.forEach((name) => element.removeEventListener(name, onReady));
    events.forEach((name) => element.addEventListener(name, onReady));
    return stopWaiting;
  }, [resting]);
  return still;
}
