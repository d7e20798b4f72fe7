#include "components/os_bridge/x11_keyboard.h"

#include <algorithm>

#include <X11/Xutil.h>

namespace os_bridge {

KeySym keysym_for_char(char32_t c)
{
    // Latin-1 keysyms equal their code points; everything else has a Unicode keysym.
    if ((c >= 0x20 && c <= 0x7e) || (c >= 0xa0 && c <= 0xff)) {
        return KeySym(c);
    }
    return KeySym(0x01000000 | c);
}

X11Keyboard::X11Keyboard(X11Connection &x)
    : m_x(x)
{
    XDisplayKeycodes(m_x.display(), &m_min_code, &m_max_code);
    refresh();
    for (int code = m_min_code; code <= m_max_code; ++code) {
        bool empty = true;
        for (int level = 0; level < m_per_code && empty; ++level) {
            empty = _sym_at(code, level) == NoSymbol;
        }
        if (empty) {
            m_spares.push_back(KeyCode(code));
        }
    }
}

X11Keyboard::~X11Keyboard()
{
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (const auto &[sym, code] : m_lent) {
        XChangeKeyboardMapping(m_x.display(), code, 2, none, 1);
    }
    XSync(m_x.display(), False);
}

void X11Keyboard::refresh()
{
    const int count = m_max_code - m_min_code + 1;
    KeySym *map = XGetKeyboardMapping(m_x.display(), KeyCode(m_min_code), count, &m_per_code);
    m_map.assign(map, map + std::size_t(count) * m_per_code);
    XFree(map);
}

KeySym X11Keyboard::_sym_at(int code, int level) const
{
    return m_map[std::size_t(code - m_min_code) * m_per_code + level];
}

std::optional<KeyStroke> X11Keyboard::stroke_for(KeySym sym)
{
    // Only the plain and the Shift level: other levels need modifiers whose keys differ from
    // one layout to the next, so such keysyms take a spare keycode instead.
    for (int level = 0; level < std::min(2, m_per_code); ++level) {
        for (int code = m_min_code; code <= m_max_code; ++code) {
            if (_sym_at(code, level) == sym) {
                return KeyStroke{KeyCode(code), level == 1};
            }
        }
    }
    return _lend_spare(sym);
}

std::optional<KeyStroke> X11Keyboard::_lend_spare(KeySym sym)
{
    if (m_spares.empty()) {
        return std::nullopt;
    }
    // Spare keycodes are lent round the ring and not given back after each character: a client
    // reads the mapping only when it handles the key event, so changing it straight back would
    // make it see the wrong character.
    const KeyCode code = m_spares[m_next_spare];
    m_next_spare = (m_next_spare + 1) % m_spares.size();
    for (auto it = m_lent.begin(); it != m_lent.end(); ++it) {
        if (it->second == code) {
            m_lent.erase(it);
            break;
        }
    }
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(m_x.display(), code, 2, syms, 1);
    XSync(m_x.display(), False);
    m_lent[sym] = code;
    refresh();
    return KeyStroke{code, false};
}

} // namespace os_bridge
