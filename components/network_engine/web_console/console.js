// The local web console's page logic. Every text from the machine goes in through textContent,
// never as markup. Every request repeats the anti-forgery value of the login; the tab keeps it
// in its own session storage (per origin, so per port), so a reload stays logged in.
'use strict';

const STATUS_INTERVAL_MS = 2000;
const SCREEN_INTERVAL_MS = 250;

const MODES = {
  full: 'Tam Kontrol (Görüntü + Fare/Klavye + Dosya Transferi)',
  view: 'Sadece Ekran İzleme (Fare/Klavye ve Dosya Transferi Kapalı)',
  file_only: 'Yalnız Dosya Aktarımı (Ekran ve Girdi Kapalı)',
};

const CSRF_KEY = 'qv_csrf';

let csrf = sessionStorage.getItem(CSRF_KEY) || '';
let statusTimer = null;
let screenTimer = null;
let screenUrl = null;

function $(id) { return document.getElementById(id); }

function show(loggedIn) {
  $('login').hidden = loggedIn;
  $('console').hidden = !loggedIn;
  $('logout').hidden = !loggedIn;
  if (!loggedIn) {
    stopTimers();
    csrf = '';
    sessionStorage.removeItem(CSRF_KEY);
    $('password').focus();
  }
}

function stopTimers() {
  clearTimeout(statusTimer);
  clearTimeout(screenTimer);
  statusTimer = screenTimer = null;
}

async function errorText(response) {
  try {
    const body = await response.json();
    if (body && typeof body.error === 'string') return body.error;
  } catch (e) { /* not JSON */ }
  return 'İstek başarısız oldu (HTTP ' + response.status + ').';
}

function get(path) {
  return fetch(path, { headers: { 'X-Quorvel-Csrf': csrf }, credentials: 'same-origin' });
}

function post(path, fields) {
  return fetch(path, {
    method: 'POST',
    headers: { 'X-Quorvel-Csrf': csrf },
    body: new URLSearchParams(fields),
    credentials: 'same-origin',
  });
}

// 401: no login; 403: the login's value is stale or the key lock ended it.
async function loginEnded(response) {
  if (response.status !== 401 && response.status !== 403) return false;
  const text = response.status === 403 ? await errorText(response) : '';
  show(false);
  $('login-error').textContent = text;
  return true;
}

function relayText(status, detail) {
  if (status === 'registered') return ['● Röleye kayıtlı', 'ok'];
  if (status === 'rejected') return ['● Kayıt reddedildi: ' + detail, 'bad'];
  if (status === 'unreachable') return ['● Röleye ulaşılamıyor', 'bad'];
  return ['● Bağlanıyor…', 'wait'];
}

function cell(row, text) {
  const td = document.createElement('td');
  td.textContent = text;
  row.appendChild(td);
  return td;
}

function renderSessions(sessions) {
  const body = $('sessions');
  body.replaceChildren();
  for (const s of sessions) {
    const row = document.createElement('tr');
    row.dataset.clientId = s.client_id;
    cell(row, s.name);
    cell(row, s.peer_id);
    cell(row, s.client_id);
    cell(row, MODES[s.mode] || s.mode);
    const button = document.createElement('button');
    button.className = 'danger cut';
    button.textContent = 'Bağlantıyı Kes';
    button.addEventListener('click', () => cutOff(s.client_id, button));
    cell(row, '').appendChild(button);
    body.appendChild(row);
  }
  $('no-sessions').hidden = sessions.length > 0;
}

function renderAudit(records) {
  const body = $('audit');
  body.replaceChildren();
  for (const r of records) {
    const row = document.createElement('tr');
    cell(row, r.time);
    cell(row, r.kind);
    cell(row, r.title);
    cell(row, r.detail);
    body.appendChild(row);
  }
}

function render(status) {
  $('device-id').textContent = status.device_id;
  $('device-name').textContent = status.device_name;
  const [text, tone] = relayText(status.relay_status, status.relay_detail);
  $('relay-status').textContent = text;
  $('relay-status').className = tone;
  $('access-mode').textContent = MODES[status.access_mode] || status.access_mode;
  renderSessions(status.sessions);
  renderAudit(status.audit);
}

async function refreshStatus() {
  statusTimer = null;
  try {
    const response = await get('/api/status');
    if (await loginEnded(response)) return;
    if (!response.ok) { $('console-error').textContent = await errorText(response); }
    else {
      const first = $('console').hidden;
      render(await response.json());
      $('console-error').textContent = '';
      if (first) { show(true); refreshScreen(); }
    }
  } catch (e) {
    $('console-error').textContent = 'Bilgisayara ulaşılamıyor; web konsolu kapatılmış olabilir.';
  }
  if (!$('console').hidden) statusTimer = setTimeout(refreshStatus, STATUS_INTERVAL_MS);
}

async function refreshScreen() {
  screenTimer = null;
  try {
    const response = await get('/api/screen.jpg');
    if (await loginEnded(response)) return;
    if (response.ok) {
      const url = URL.createObjectURL(await response.blob());
      $('screen').src = url;
      if (screenUrl) URL.revokeObjectURL(screenUrl);
      screenUrl = url;
      $('screen-note').textContent = '';
    } else {
      $('screen-note').textContent = await errorText(response);
    }
  } catch (e) { /* the status refresh reports a lost console */ }
  if (!$('console').hidden) screenTimer = setTimeout(refreshScreen, SCREEN_INTERVAL_MS);
}

async function cutOff(clientId, button) {
  button.disabled = true;
  const response = await post('/api/disconnect', { client_id: clientId });
  if (!response.ok) $('console-error').textContent = await errorText(response);
  clearTimeout(statusTimer);
  refreshStatus();
}

async function logIn(event) {
  event.preventDefault();
  $('login-error').textContent = '';
  $('login-button').disabled = true;
  try {
    const response = await fetch('/api/login', {
      method: 'POST',
      body: new URLSearchParams({ password: $('password').value }),
      credentials: 'same-origin',
    });
    $('password').value = '';
    if (response.ok) {
      csrf = (await response.json()).csrf;
      sessionStorage.setItem(CSRF_KEY, csrf);
      refreshStatus();
    } else {
      $('login-error').textContent = await errorText(response);
    }
  } catch (e) {
    $('login-error').textContent = 'Bilgisayara ulaşılamıyor.';
  }
  $('login-button').disabled = false;
}

async function logOut() {
  await post('/api/logout', {});
  show(false);
}

document.addEventListener('DOMContentLoaded', () => {
  $('login-form').addEventListener('submit', logIn);
  $('logout').addEventListener('click', logOut);
  if (!csrf) { show(false); return; }
  refreshStatus().then(() => { if ($('console').hidden) show(false); });
});
