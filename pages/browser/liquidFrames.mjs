// The liquid loop's frames as the orbs show them: which are lightest and darkest in the middle of
// the sphere, where the countdowns sit, once an orb's colour filter has tinted them.

const FRAMES_PER_SECOND = 24;
// Every eighth frame of the loop; neighbours differ little.
const FRAME_STEP = 8;
// Measured small: the mean over the middle needs no full-size picture.
const MEASURE_SIDE = 48;

/**
 * In `page` (any page of the origin that serves `videoPath`): for each filter, the positions of
 * the lightest and darkest frames ({ lightest, darkest }: { time, luminance }), and each of those
 * frames' centred square as a PNG (base64, by position), as the still frames hold them.
 */
export function liquidExtremes(page, videoPath, filters) {
  return page.evaluate(
    async ({ videoPath, filters, fps, step, measureSide }) => {
      const video = document.createElement('video');
      video.muted = true;
      // Whole in memory: a server that answers no ranges leaves the video without seeking.
      video.src = URL.createObjectURL(await (await fetch(videoPath)).blob());
      await new Promise((loaded, failed) => {
        video.onloadeddata = loaded;
        video.onerror = () => failed(new Error(`the liquid video did not load: ${video.error?.message}`));
      });
      const seek = (time) =>
        new Promise((done) => {
          video.onseeked = done;
          video.currentTime = time;
        });
      const side = Math.min(video.videoWidth, video.videoHeight);
      const [left, top] = [(video.videoWidth - side) / 2, (video.videoHeight - side) / 2];
      const canvas = document.createElement('canvas');
      const context = canvas.getContext('2d', { willReadFrequently: true });
      // The middle half of the centred square, small, through the filter.
      const linear = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
      const middleLuminance = (filter) => {
        canvas.width = canvas.height = measureSide;
        context.filter = filter;
        context.drawImage(video, left + side / 4, top + side / 4, side / 2, side / 2, 0, 0, measureSide, measureSide);
        const { data } = context.getImageData(0, 0, measureSide, measureSide);
        let sum = 0;
        for (let i = 0; i < data.length; i += 4) sum += 0.2126 * linear(data[i]) + 0.7152 * linear(data[i + 1]) + 0.0722 * linear(data[i + 2]);
        return sum / (data.length / 4);
      };
      const extremes = filters.map(() => ({ lightest: { luminance: -1 }, darkest: { luminance: 2 } }));
      for (let frame = 0; (frame + 0.5) / fps < video.duration; frame += step) {
        // The middle of the frame's time, so that the seek lands on that very frame.
        const time = (frame + 0.5) / fps;
        await seek(time);
        filters.forEach((filter, i) => {
          const luminance = middleLuminance(filter);
          if (luminance > extremes[i].lightest.luminance) extremes[i].lightest = { time, luminance };
          if (luminance < extremes[i].darkest.luminance) extremes[i].darkest = { time, luminance };
        });
      }
      const pictures = {};
      for (const time of new Set(extremes.flatMap((e) => [e.lightest.time, e.darkest.time]))) {
        await seek(time);
        canvas.width = canvas.height = side;
        context.filter = 'none';
        context.drawImage(video, left, top, side, side, 0, 0, side, side);
        pictures[time] = canvas.toDataURL('image/png').split(',')[1];
      }
      return { extremes, pictures };
    },
    { videoPath, filters, fps: FRAMES_PER_SECOND, step: FRAME_STEP, measureSide: MEASURE_SIDE },
  );
}
