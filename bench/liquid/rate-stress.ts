// A page that moves several liquids on and off in quick succession, through the real playback
// rules, with one of the drives of drives.ts: it packs the speed ramps of many minutes of use into
// seconds, to see whether a drive can wedge the web engine. `window.__stress` counts what was done.
//
// rate-stress.html?src=URL&drive=NAME&videos=4&period=2500
import { createLiquidPlayback } from '../../pages/common/liquidPlayback';
import { DRIVES, type DriveName } from './drives';

const params = new URLSearchParams(location.search);
const src = params.get('src') ?? '';
const drive = (params.get('drive') ?? 'shipped') as DriveName;
const count = Number(params.get('videos') ?? 4);
const periodMs = Number(params.get('period') ?? 2500);

const stress = { drive, frames: 0, boosts: 0, ready: 0, errors: 0 };
(window as unknown as { __stress: typeof stress }).__stress = stress;

const countFrames = () => {
  stress.frames += 1;
  requestAnimationFrame(countFrames);
};
requestAnimationFrame(countFrames);

if (!(drive in DRIVES)) throw new Error(`unknown drive ${drive}; one of ${Object.keys(DRIVES).join(', ')}`);

for (let i = 0; i < count; i++) {
  const video = document.createElement('video');
  Object.assign(video, { loop: true, muted: true, playsInline: true, preload: 'auto' });
  video.style.cssText = 'width:160px;height:160px;object-fit:cover;margin:4px';
  document.body.append(video);
  const playback = createLiquidPlayback({ critical: false, driver: DRIVES[drive]() });
  video.addEventListener('loadedmetadata', () => {
    stress.ready += 1;
    playback.onLoadedMetadata();
  });
  video.addEventListener('error', () => {
    stress.errors += 1;
  });
  video.src = src;
  playback.attachVideo(video);
  playback.start();
  // Boosts of random length at random gaps: ramps up, holds, ramps down, rests, over and over.
  const next = () => {
    playback.boost(periodMs * (0.2 + Math.random() * 0.6));
    stress.boosts += 1;
    setTimeout(next, periodMs * (0.6 + Math.random() * 0.8));
  };
  setTimeout(next, Math.random() * periodMs);
}
