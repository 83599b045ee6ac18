// The liquid's soft round edge. The video's box is a square larger than the sphere, scaled with
// the remaining share, and its black is opaque: the glass is see-through and the screen blend
// only reaches the glass inside the orb's own group, so whatever of the box is not faded out
// shows as a darker box with straight sides. The fade is measured from the box's sides and is
// clear at them, so only round liquid shows. It starts where the widget's soft edge always
// started (60 % of the corner distance, 85 % of the side distance) and matches
// `video.video-blob`'s mask in orb-gauge.css.
const OPAQUE_TO = 0.85;
const CLEAR_AT = 1;

/** Fades a square picture of `side` pixels out to its round edge, as the video's mask does. */
export function fadeLiquidEdge(context: CanvasRenderingContext2D, side: number): void {
  const centre = side / 2;
  const fade = context.createRadialGradient(centre, centre, 0, centre, centre, centre);
  fade.addColorStop(OPAQUE_TO, '#000');
  fade.addColorStop(CLEAR_AT, '#0000');
  context.globalCompositeOperation = 'destination-in';
  context.fillStyle = fade;
  context.fillRect(0, 0, side, side);
  context.globalCompositeOperation = 'source-over';
}
