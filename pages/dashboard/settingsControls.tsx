import type { ComponentChildren } from 'preact';

export function SettingSection({ title, children }: { title?: string; children: ComponentChildren }) {
  return (
    <div class="setting-section">
      {title && <h3 class="section-title">{title}</h3>}
      {children}
    </div>
  );
}

export function SettingGroup({ id, label, children }: { id: string; label: string; children: ComponentChildren }) {
  return (
    <div class="setting-group">
      <label for={id}>{label}</label>
      {children}
    </div>
  );
}

export function CheckboxOption({
  label,
  checked,
  defaultChecked,
  onChange,
}: {
  label: string;
  checked?: boolean;
  defaultChecked?: boolean;
  onChange?: (checked: boolean) => void;
}) {
  return (
    <label class="checkbox-option">
      <input
        type="checkbox"
        checked={checked}
        defaultChecked={defaultChecked}
        onChange={onChange && ((event) => onChange(event.currentTarget.checked))}
      />
      <span>{label}</span>
    </label>
  );
}
