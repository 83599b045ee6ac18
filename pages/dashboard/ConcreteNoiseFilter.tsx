/** The grain of the concrete overlay; concreteGrain.ts computes its result once for the overlay. */
export function ConcreteNoiseFilter() {
  return (
    <svg style={{ position: 'absolute', width: 0, height: 0, pointerEvents: 'none' }} aria-hidden="true">
      <defs>
        <filter id="concrete-noise">
          <feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="4" stitchTiles="stitch" result="noise" />
          <feColorMatrix type="matrix" values="1 0 0 0 0  0 1 0 0 0  0 0 1 0 0  0 0 0 0.085 0" />
          <feComposite operator="in" in2="SourceGraphic" result="monoNoise" />
          <feBlend mode="multiply" in="SourceGraphic" in2="monoNoise" />
        </filter>
      </defs>
    </svg>
  );
}
