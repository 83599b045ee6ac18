// A resting liquid shown as a copy of its frame. A video element, even paused, is a layer of its
// own that is composited (with the container's clip, blend and hints) on every frame the page
// draws, here every step of the breathing; the copy, with its round edge baked in, is painted
// once into the orb's layer like any image. The video is shown again before the liquid moves,
// and the copy stays under it until the video has drawn its picture. Before the video was ever
// loaded (it is loaded only to move), the copy is the still frame it will start on.
import { type RefObject } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { loadStill, paintCentredSquare, paintStill } from './liquidStills';

const HAVE_NOTHING = 0;
const HAVE_CURRENT_DATA = 2;
/**
 * A video shown again that draws nothing for this long after it has data has no frame coming:
 * let go anyway. A video still loading keeps the copy until its data arrives.
 */
export const HANDOVER_LIMIT_MS = 1000;

/** No source and nothing loaded: the copy is the picture the liquid stands on. */
const withoutSource = (video: HTMLVideoElement) => video.readyState === HAVE_NOTHING && !video.getAttribute('src');

/**
 * Copies the part of the video's current frame that the orb shows (the centred square that
 * `object-fit: cover` keeps) into the canvas, faded to its round edge; false while there is no
 * settled frame.
 */
export function captureFrame(video: HTMLVideoElement, canvas: HTMLCanvasElement): boolean {
  if (video.readyState < HAVE_CURRENT_DATA || video.seeking) return false;
  return paintCentredSquare(video, video.videoWidth, video.videoHeight, canvas);
}

/** Calls `drawn` once the video presents a new frame (or after the limit); returns a cancel. */
function whenVideoDraws(video: HTMLVideoElement, drawn: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const startLimit = () => {
    video.removeEventListener('loadeddata', startLimit);
    timer = setTimeout(finish, HANDOVER_LIMIT_MS);
  };
  if (video.readyState >= HAVE_CURRENT_DATA) startLimit();
  else video.addEventListener('loadeddata', startLimit);
  let frameRequest: number | undefined;
  const events = ['seeked', 'timeupdate'] as const;
  if (typeof video.requestVideoFrameCallback === 'function') {
    frameRequest = video.requestVideoFrameCallback(finish);
  } else {
    events.forEach((name) => video.addEventListener(name, finish));
  }
  function cancel() {
    clearTimeout(timer);
    video.removeEventListener('loadeddata', startLimit);
    if (frameRequest !== undefined) video.cancelVideoFrameCallback(frameRequest);
    events.forEach((name) => video.removeEventListener(name, finish));
  }
  function finish() {
    cancel();
    drawn();
  }
  return cancel;
}

export interface StillLiquid {
  /** The copy stands in for the video: the video is out of the page and the liquid needs no layer. */
  held: boolean;
  /** The copy is shown (while held, and under the video until it has drawn again). */
  frameShown: boolean;
}

/** `stillIndex`: the still frame painted before the video has given one (none: wait for the video). */
export function useStillLiquid(
  resting: boolean,
  video: RefObject<HTMLVideoElement>,
  canvas: RefObject<HTMLCanvasElement>,
  stillIndex?: number,
): StillLiquid {
  const [held, setHeld] = useState(false);
  const [frameShown, setFrameShown] = useState(false);
  // The canvas holds a picture of the liquid: the still, or a frame copied from the video.
  const [pictured, setPictured] = useState(false);
  const copied = useRef(false);

  useEffect(() => {
    if (stillIndex === undefined) return;
    let live = true;
    void loadStill(stillIndex).then((image) => {
      const target = canvas.current;
      if (!live || !image || !target || copied.current) return;
      if (paintStill(image, target)) setPictured(true);
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    const element = video.current;
    const target = canvas.current;
    if (!resting) {
      setHeld(false);
      // `frameShown` as of the render that set the liquid moving; a video still loading shows
      // the still it will start on meanwhile.
      const loading = !!element && pictured && element.readyState < HAVE_CURRENT_DATA;
      if (!element || !(frameShown || loading)) {
        setFrameShown(false);
        return;
      }
      setFrameShown(true);
      return whenVideoDraws(element, () => setFrameShown(false));
    }
    // Held already: this rest's picture is in place (the picture arriving re-runs this).
    if (!element || !target || held) return;
    if (withoutSource(element)) {
      if (pictured) {
        setFrameShown(true);
        setHeld(true);
      }
      return;
    }
    const tryCapture = () => {
      if (!captureFrame(element, target)) return false;
      copied.current = true;
      setPictured(true);
      setFrameShown(true);
      setHeld(true);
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
  }, [resting, pictured]);
  return { held, frameShown };
}
