import { act, render } from '@testing-library/preact';
import { useRef } from 'preact/hooks';
import { captureFrame, HANDOVER_LIMIT_MS, useStillLiquid, type StillLiquid } from './liquidStill';

// The embedded still frames, as decoded pictures of 360×360 named by their index.
vi.mock('./liquidStills', async (original) => ({
  ...(await original<typeof import('./liquidStills')>()),
  loadStill: async (index: number) => ({ width: 360, height: 360, still: index }),
}));

type FrameCallback = () => void;

/** A video with a frame of 640×360 (or none), and a canvas whose drawing calls are recorded. */
function fixtures(video: Partial<HTMLVideoElement> = {}) {
  const element = document.createElement('video');
  const frameCallbacks = new Map<number, FrameCallback>();
  Object.defineProperties(element, {
    readyState: { value: video.readyState ?? 4, writable: true },
    seeking: { value: video.seeking ?? false, writable: true },
    videoWidth: { value: video.videoWidth ?? 640 },
    videoHeight: { value: 360 },
    requestVideoFrameCallback: {
      value: (callback: FrameCallback) => {
        const id = frameCallbacks.size + 1;
        frameCallbacks.set(id, callback);
        return id;
      },
    },
    cancelVideoFrameCallback: { value: (id: number) => frameCallbacks.delete(id) },
  });
  const calls: unknown[][] = [];
  const gradient = { addColorStop: (...args: unknown[]) => calls.push(['stop', ...args]) };
  const context = {
    clearRect: () => {},
    drawImage: (...args: unknown[]) => calls.push(['drawImage', ...args]),
    createRadialGradient: () => gradient,
    fillRect: (...args: unknown[]) => calls.push(['fillRect', context.globalCompositeOperation, ...args]),
    globalCompositeOperation: 'source-over',
    fillStyle: undefined as unknown,
  };
  const canvas = document.createElement('canvas');
  canvas.getContext = (() => context) as never;
  /** Presents a new video frame: every pending frame callback runs. */
  const present = () => {
    const pending = [...frameCallbacks.values()];
    frameCallbacks.clear();
    pending.forEach((callback) => callback());
  };
  return { video: element, canvas, calls, context, present };
}

describe('captureFrame', () => {
  it.each<[string, Partial<HTMLVideoElement>, boolean]>([
    ['a settled frame', {}, true],
    ['no frame data yet', { readyState: 1 }, false],
    ['a seek still pending', { seeking: true }, false],
    ['no picture size', { videoWidth: 0 }, false],
  ])('%s', (_case, video, captured) => {
    const { video: element, canvas, calls } = fixtures(video);
    expect(captureFrame(element, canvas)).toBe(captured);
    expect(calls.some(([name]) => name === 'drawImage')).toBe(captured);
  });

  it('keeps the centred square the orb shows, faded out to a clear round edge', () => {
    const { video, canvas, calls, context } = fixtures();
    captureFrame(video, canvas);
    expect([canvas.width, canvas.height]).toEqual([360, 360]);
    expect(calls).toEqual([
      ['drawImage', video, 140, 0, 360, 360, 0, 0, 360, 360],
      ['stop', 0.85, '#000'],
      ['stop', 1, '#0000'],
      ['fillRect', 'destination-in', 0, 0, 360, 360],
    ]);
    expect(context.globalCompositeOperation).toBe('source-over');
  });
});

describe('useStillLiquid', () => {
  function Probe({
    resting,
    video,
    canvas,
    still,
  }: {
    resting: boolean;
    video: HTMLVideoElement;
    canvas: HTMLCanvasElement;
    still?: number;
  }) {
    const videoRef = useRef(video);
    const canvasRef = useRef(canvas);
    const { held, frameShown }: StillLiquid = useStillLiquid(resting, videoRef, canvasRef, still);
    return <span data-testid="still">{`${held} ${frameShown}`}</span>;
  }

  afterEach(() => {
    vi.useRealTimers();
  });

  it('holds the frame once the pending seek lands, and keeps it under the video until the video draws', () => {
    const { video, canvas, calls, present } = fixtures({ seeking: true });
    const view = render(<Probe resting={true} video={video} canvas={canvas} />);
    const state = () => view.getByTestId('still').textContent;
    expect(state()).toBe('false false');
    Object.defineProperty(video, 'seeking', { value: false });
    act(() => {
      video.dispatchEvent(new Event('seeked'));
    });
    expect(state()).toBe('true true');

    // Moving again: the video is back at once, the copy stays until the video has a new frame.
    view.rerender(<Probe resting={false} video={video} canvas={canvas} />);
    expect(state()).toBe('false true');
    act(() => present());
    expect(state()).toBe('false false');
    act(() => {
      video.dispatchEvent(new Event('seeked'));
    });
    expect([state(), calls.filter(([name]) => name === 'drawImage').length]).toEqual(['false false', 1]);
  });

  it('lets go of the copy when the video shown again draws nothing', () => {
    vi.useFakeTimers();
    const { video, canvas } = fixtures();
    const view = render(<Probe resting={true} video={video} canvas={canvas} />);
    const state = () => view.getByTestId('still').textContent;
    expect(state()).toBe('true true');
    view.rerender(<Probe resting={false} video={video} canvas={canvas} />);
    act(() => {
      vi.advanceTimersByTime(HANDOVER_LIMIT_MS - 1);
    });
    expect(state()).toBe('false true');
    act(() => {
      vi.advanceTimersByTime(1);
    });
    expect(state()).toBe('false false');
  });

  it('without a video source shows the still from the start, and keeps it over a video loading to move', async () => {
    vi.useFakeTimers();
    const { video, canvas, calls, present } = fixtures({ readyState: 0 });
    const view = render(<Probe resting={true} video={video} canvas={canvas} still={3} />);
    const state = () => view.getByTestId('still').textContent;
    await act(async () => {
      await Promise.resolve();
    });
    expect(state()).toBe('true true');
    expect(calls[0]).toEqual(['drawImage', { width: 360, height: 360, still: 3 }, 0, 0, 360, 360, 0, 0, 360, 360]);

    // Moving: the source is loading. However long that takes, the still stays until a frame is drawn.
    video.setAttribute('src', 'http://127.0.0.1:8000/liquid.mp4');
    view.rerender(<Probe resting={false} video={video} canvas={canvas} still={3} />);
    act(() => {
      vi.advanceTimersByTime(HANDOVER_LIMIT_MS * 10);
    });
    expect(state()).toBe('false true');
    Object.defineProperty(video, 'readyState', { value: 2 });
    act(() => {
      video.dispatchEvent(new Event('loadeddata'));
      vi.advanceTimersByTime(HANDOVER_LIMIT_MS / 2);
    });
    expect(state()).toBe('false true');
    act(() => present());
    expect(state()).toBe('false false');
  });

  it('a liquid that moves from the start shows the still under its loading video', async () => {
    const { video, canvas, present } = fixtures({ readyState: 0 });
    video.setAttribute('src', 'http://127.0.0.1:8000/liquid.mp4');
    const view = render(<Probe resting={false} video={video} canvas={canvas} still={0} />);
    const state = () => view.getByTestId('still').textContent;
    await act(async () => {
      await Promise.resolve();
    });
    expect(state()).toBe('false true');
    Object.defineProperty(video, 'readyState', { value: 4 });
    act(() => present());
    expect(state()).toBe('false false');
  });
});
