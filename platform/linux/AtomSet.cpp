/*
 * Turns a fixed table of atom names into the numeric ids the X server assigns, in one batch of
 * requests followed by one batch of replies.
 */
#include "platform/linux/AtomSet.h"

#include <cstdlib>
#include <cstring>

// Entry i names the atom stored at atoms[i], so the order must match the Index enum: entry 6,
// "image/png", is read back as IMAGE_PNG.
const char* const AtomSet::atom_names[AtomSet::kCount] = {
  "CLIPBOARD",
  "UTF8_STRING",
  "XSEL_DATA",
  "STRING",
  "TEXT",
  "TARGETS",
  "image/png",
  "WM_PROTOCOLS",
  "WM_DELETE_WINDOW",
  "_XEMBED_INFO",
  "_XEMBED",
  "_NET_WM_WINDOW_TYPE",
  "_NET_WM_PID",
  "_NET_WM_WINDOW_TYPE_DESKTOP",
  "_NET_WM_WINDOW_TYPE_DOCK",
  "_NET_WM_WINDOW_TYPE_TOOLBAR",
  "_NET_WM_WINDOW_TYPE_MENU",
  "_NET_WM_WINDOW_TYPE_UTILITY",
  "_NET_WM_WINDOW_TYPE_SPLASH",
  "_NET_WM_WINDOW_TYPE_DIALOG",
  "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
  "_NET_WM_WINDOW_TYPE_POPUP_MENU",
  "_NET_WM_WINDOW_TYPE_TOOLTIP",
  "_NET_WM_WINDOW_TYPE_NOTIFICATION",
  "_NET_WM_WINDOW_TYPE_COMBO",
  "_NET_WM_WINDOW_TYPE_DND",
  "_NET_WM_WINDOW_TYPE_NORMAL",
};

void AtomSet::load(xcb_connection_t* connection)
{
  // The first atom doubles as the loaded mark, so if its request failed, a later call interns the
  // whole table again.
  if (atoms[0] != 0 || !connection) return;

  xcb_intern_atom_cookie_t cookies[kCount];
  for (int i = 0; i < kCount; ++i)
    cookies[i] = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(atom_names[i])), atom_names[i]);

  for (int i = 0; i < kCount; ++i)
  {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
    atoms[i] = reply ? reply->atom : 0;
    std::free(reply);
  }
}
