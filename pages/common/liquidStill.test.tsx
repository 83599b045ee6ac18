import { act, render } from '@testing-library/preact';
import { useRef } from 'preact/hooks';
import { captureFrame, useStillLiquid } from './liquidStill';

/** A video with a frame of 640×360 (or none), and a canvas whose drawings are recorded. */
function fixtures(video: Partial<HTMLVideoElement> = {}) {
  const element = document.createElement('video');
  Object.defineProperties(element, {
    readyState: { value: video.readyState ?? 4, writable: true },
    seeking: { value: video.seeking ?? false, writable: true },
    videoWidth: { value: video.videoWidth ?? 640 },
    videoHeight: { value: 360 },
  });
  const drawn: unknown[] = [];
  const canvas = document.createElement('canvas');
  canvas.getContext = (() => ({ drawImage: (source: unknown) => drawn.push(source) })) as never;
  return { video: element, canvas, drawn };
}

describe('captureFrame', () => {
  it.each<[string, Partial<HTMLVideoElement>, boolean]>([
    ['a settled frame', {}, true],
    ['no frame data yet', { readyState: 1 }, false],
    ['a seek still pending', { seeking: true }, false],
    ['no picture size', { videoWidth: 0 }, false],
  ])('%s', (_case, video, captured) => {
    const { video: element, canvas, drawn } = fixtures(video);
    expect(captureFrame(element, canvas)).toBe(captured);
    expect(drawn).toEqual(captured ? [element] : []);
    if (captured) expect([canvas.width, canvas.height]).toEqual([640, 360]);
  });
});

describe('useStillLiquid', () => {
  function Probe({ resting, video, canvas }: { resting: boolean; video: HTMLVideoElement; canvas: HTMLCanvasElement }) {
    const videoRef = useRef(video);
    const canvasRef = useRef(canvas);
    return <span data-testid="still">{String(useStillLiquid(resting, videoRef, canvasRef))}</span>;
  }

  it('holds the frame once the pending seek lands, and lets go as soon as the liquid moves', () => {
    const { video, canvas, drawn } = fixtures({ seeking: true });
    const view = render(<Probe resting={true} video={video} canvas={canvas} />);
    const still = () => view.getByTestId('still').textContent;
    expect(still()).toBe('false');
    Object.defineProperty(video, 'seeking', { value: false });
    act(() => {
      video.dispatchEvent(new Event('seeked'));
    });
    expect([still(), drawn.length]).toEqual(['true', 1]);

    view.rerender(<Probe resting={false} video={video} canvas={canvas} />);
    expect(still()).toBe('false');
    act(() => {
      video.dispatchEvent(new Event('seeked'));
    });
    expect([still(), drawn.length]).toEqual(['false', 1]);
  });
});
