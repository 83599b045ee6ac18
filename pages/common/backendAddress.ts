// Where the backend service answers; every address the pages use starts here.
// The shell's content policy allows the same origin (a test holds the two equal).
export const BACKEND_ORIGIN = 'http://127.0.0.1:8000';

export const STREAM_URL = `${BACKEND_ORIGIN}/api/stream`;
export const LIQUID_VIDEO_URL = `${BACKEND_ORIGIN}/liquid-loop.mp4?v=3`;
