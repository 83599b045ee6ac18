// The usage history panel: the settings panel's frame, veil and Escape around a body that is
// loaded only when the panel first opens, so the dashboard's first load does not carry the charts.
import type { FunctionComponent } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { HistoryBodyProps } from './history/HistoryBody';
import type { Fetch } from './history/historyFetch';
import { useDialogFocus, useEscape, useOpenMark } from './modalPanel';

export interface HistoryBodyModule {
  HistoryBody: FunctionComponent<HistoryBodyProps>;
}

const loadHistoryBody = (): Promise<HistoryBodyModule> => import('./history/HistoryBody');

interface HistoryPanelProps {
  onClose: () => void;
  fetchFn?: Fetch;
  loadBody?: () => Promise<HistoryBodyModule>;
}

type Body = { kind: 'loading' } | { kind: 'failed' } | { kind: 'loaded'; Body: HistoryBodyModule['HistoryBody'] };

function useBody(loadBody: () => Promise<HistoryBodyModule>): Body {
  const [body, setBody] = useState<Body>({ kind: 'loading' });
  useEffect(() => {
    let open = true;
    loadBody().then(
      (module) => open && setBody({ kind: 'loaded', Body: module.HistoryBody }),
      () => open && setBody({ kind: 'failed' }),
    );
    return () => {
      open = false;
    };
  }, [loadBody]);
  return body;
}

export function HistoryPanel({ onClose, fetchFn, loadBody = loadHistoryBody }: HistoryPanelProps) {
  useEscape(onClose);
  useOpenMark();
  const dialog = useRef<HTMLDivElement>(null);
  useDialogFocus(dialog);
  const body = useBody(loadBody);
  return (
    <div
      class="settings-modal-overlay"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div class="settings-modal-content history-panel" role="dialog" aria-modal="true" aria-label="History" tabIndex={-1} ref={dialog}>
        <div class="settings-header">
          <h2>HISTORY</h2>
          <button class="close-btn" aria-label="Close history" onClick={onClose}>
            ×
          </button>
        </div>
        {body.kind === 'loaded' ? (
          <body.Body fetchFn={fetchFn} />
        ) : (
          <div class="settings-body">
            <p class="section-desc" role="status">
              {body.kind === 'failed' ? 'The history view could not be loaded.' : 'Reading the history…'}
            </p>
          </div>
        )}
      </div>
    </div>
  );
}
