/*
 * Turns an X keysym into a virtual-key number in two stages and keeps no state. Runs of
 * consecutive keysyms are shifted by a fixed offset; the others go through a switch in which
 * several keysyms may share a code. TranslateKey passes in the result of a lookup without
 * modifiers, so letters normally arrive in lower case.
 */
#include "platform/linux/X11KeyMap.h"

// The 3270 and Korean keysym groups are not in the default set.
#define XK_3270
#define XK_KOREAN
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

// Each range works only because its keysyms and its codes run in the same order without gaps; a
// key that breaks the run belongs in the switch.
uint32_t X11KeysymToVirtualKey(unsigned long keysym)
{
  // Lower-case keysyms land on the codes of capital letters: XK_c is XK_a + 2 and gives 67.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint32_t>(keysym - XK_a + 'A');
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint32_t>(keysym - XK_0 + '0');
  // Keypad digits take 96 to 105, apart from the digit row's 48 to 57, so XK_KP_5 gives 101.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<uint32_t>(keysym - XK_KP_0 + 96);
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<uint32_t>(keysym - XK_F1 + 112);
  if (keysym >= XK_KP_F1 && keysym <= XK_KP_F4) return static_cast<uint32_t>(keysym - XK_KP_F1 + 112);
  // These give 125 to 129, the codes that F14 to F18 get from the range above.
  if (keysym >= XF86XK_Launch5 && keysym <= XF86XK_Launch9) return static_cast<uint32_t>(keysym - XF86XK_Launch5 + 125);

  switch (keysym)
  {
    case XK_space:
    case XK_KP_Space: return 32;
    case XK_BackSpace: return 8;
    // The back-tab keysyms count as Tab itself, since Shift is reported separately in the record's
    // `mod`.
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
    case XK_3270_BackTab: return 9;
    // Keypad 5 gives XK_KP_Begin while Num Lock is off; as XK_KP_5 it has already left through the
    // digit range.
    case XK_Clear:
    case XK_KP_Begin: return 12;
    case XK_Return:
    case XK_Linefeed:
    case XK_KP_Enter:
    case XK_ISO_Enter: return 13;
    // Left and right share one code for Shift, Control and Alt, whereas the two Super keys below
    // keep 91 and 92.
    case XK_Shift_L:
    case XK_Shift_R: return 16;
    case XK_Control_L:
    case XK_Control_R: return 17;
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Alt_L:
    case XK_Alt_R: return 18;
    case XK_Pause: return 19;
    case XK_Caps_Lock: return 20;
    case XK_Kana_Lock:
    case XK_Kana_Shift:
    case XK_Hangul: return 21;
    case XK_Kanji:
    case XK_Hangul_Hanja: return 25;
    case XK_Escape: return 27;
    case XK_Henkan: return 28;
    case XK_Muhenkan: return 29;
    // The keypad's navigation keysyms share codes with the main block: Home gives 36 from either
    // place.
    case XK_Prior:
    case XK_KP_Prior: return 33;
    case XK_Next:
    case XK_KP_Next: return 34;
    case XK_End:
    case XK_KP_End: return 35;
    case XK_Home:
    case XK_KP_Home: return 36;
    case XK_Left:
    case XK_KP_Left: return 37;
    case XK_Up:
    case XK_KP_Up: return 38;
    case XK_Right:
    case XK_KP_Right: return 39;
    case XK_Down:
    case XK_KP_Down: return 40;
    case XK_Select: return 41;
    case XK_Print: return 42;
    case XK_Execute: return 43;
    case XK_Insert:
    case XK_KP_Insert: return 45;
    case XK_Delete:
    case XK_KP_Delete: return 46;
    case XK_Help: return 47;
    case XK_Super_L: return 91;
    case XK_Super_R: return 92;
    case XK_Menu: return 93;
    case XK_KP_Multiply:
    case XK_multiply: return 106;
    case XK_KP_Add: return 107;
    case XK_KP_Separator: return 108;
    case XK_KP_Subtract: return 109;
    case XK_KP_Decimal: return 110;
    case XK_KP_Divide: return 111;
    case XK_KP_Equal: return 187;
    case XK_Num_Lock: return 144;
    case XK_Scroll_Lock: return 145;
    case XF86XK_Back: return 166;
    case XF86XK_Forward: return 167;
    case XF86XK_Reload: return 168;
    case XF86XK_Stop: return 169;
    case XF86XK_Search: return 170;
    case XF86XK_Favorites: return 171;
    case XF86XK_HomePage: return 172;
    case XF86XK_AudioMute: return 173;
    case XF86XK_AudioLowerVolume: return 174;
    case XF86XK_AudioRaiseVolume: return 175;
    case XF86XK_AudioNext: return 176;
    case XF86XK_AudioPrev: return 177;
    case XF86XK_AudioStop: return 178;
    case XF86XK_AudioPlay: return 179;
    case XF86XK_Mail: return 180;
    case XF86XK_LaunchA: return 182;
    case XF86XK_Calculator:
    case XF86XK_LaunchB: return 183;
    // Both characters of a US punctuation key lead to one code. A layout with the colon on a key
    // of its own therefore still gets 186.
    case XK_colon:
    case XK_semicolon: return 186;
    case XK_plus:
    case XK_equal: return 187;
    case XK_comma:
    case XK_less: return 188;
    case XK_minus:
    case XK_underscore: return 189;
    case XK_period:
    case XK_greater: return 190;
    case XK_slash:
    case XK_question: return 191;
    case XK_grave:
    case XK_asciitilde: return 192;
    case XK_bracketleft:
    case XK_braceleft: return 219;
    case XK_backslash:
    case XK_bar: return 220;
    case XK_bracketright:
    case XK_braceright: return 221;
    case XK_apostrophe:
    case XK_quotedbl: return 222;
    case XK_ISO_Level5_Shift: return 223;
    case XK_ISO_Level3_Shift:
    case XK_Mode_switch: return 225;
    // Six characters that the US layout lacks share this code.
    case XK_brokenbar:
    case XK_guillemotleft:
    case XK_degree:
    case XK_guillemotright:
    case XK_Ugrave:
    case XK_ugrave: return 226;
    case XK_Multi_key: return 230;
    // TranslateKey queues its record even for 0, so the text of an unmapped key still gets
    // through.
    default: return 0;
  }
}
