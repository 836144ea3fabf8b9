// Modes, cells, keys and the ending on a Windows console.
//
// Output is the classic cell interface: each frame is one write of the
// model's cells, never text with control sequences, so it shows the same in
// the old console window and in a terminal that hosts console programs.
//
// Every change made to the console is undone by restore(), which is safe to
// run more than once, from the thread the system starts for a close or
// logoff event, and from a crash.
#include "hosts/windows/host.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "console/cells.h"
#include "hosts/windows/keys.h"

namespace pc {

// The key translation names the platform's numbers itself, to build without
// these headers; here they must be the same.
static_assert(winkey::kRightAlt == RIGHT_ALT_PRESSED && winkey::kLeftAlt == LEFT_ALT_PRESSED &&
              winkey::kRightCtrl == RIGHT_CTRL_PRESSED && winkey::kLeftCtrl == LEFT_CTRL_PRESSED &&
              winkey::kShift == SHIFT_PRESSED && winkey::kNumLock == NUMLOCK_ON &&
              winkey::kScrollLock == SCROLLLOCK_ON && winkey::kCapsLock == CAPSLOCK_ON &&
              winkey::kEnhanced == ENHANCED_KEY);
static_assert(winkey::kBack == VK_BACK && winkey::kTab == VK_TAB && winkey::kReturn == VK_RETURN &&
              winkey::kShiftKey == VK_SHIFT && winkey::kControlKey == VK_CONTROL &&
              winkey::kMenuKey == VK_MENU && winkey::kCapital == VK_CAPITAL &&
              winkey::kEscape == VK_ESCAPE && winkey::kSpace == VK_SPACE &&
              winkey::kPrior == VK_PRIOR && winkey::kNext == VK_NEXT && winkey::kEnd == VK_END &&
              winkey::kHome == VK_HOME && winkey::kLeft == VK_LEFT && winkey::kUp == VK_UP &&
              winkey::kRight == VK_RIGHT && winkey::kDown == VK_DOWN &&
              winkey::kInsert == VK_INSERT && winkey::kDelete == VK_DELETE &&
              winkey::kLeftWin == VK_LWIN && winkey::kRightWin == VK_RWIN &&
              winkey::kNumpad0 == VK_NUMPAD0 && winkey::kF1 == VK_F1 && winkey::kF12 == VK_F12 &&
              VK_F12 - VK_F1 == 11 && winkey::kNumLockKey == VK_NUMLOCK &&
              winkey::kScrollKey == VK_SCROLL && winkey::kLeftShift == VK_LSHIFT &&
              winkey::kRightShift == VK_RSHIFT && winkey::kLeftControl == VK_LCONTROL &&
              winkey::kRightControl == VK_RCONTROL && winkey::kLeftMenu == VK_LMENU &&
              winkey::kRightMenu == VK_RMENU && winkey::kOem3 == VK_OEM_3);

namespace {

// State shared with the handlers, hence plain globals.
HANDLE in = INVALID_HANDLE_VALUE;
HANDLE out = INVALID_HANDLE_VALUE;
bool saved = false;  // the console's state below must be put back
DWORD saved_in_mode = 0, saved_out_mode = 0;
WORD saved_attr = 0x07;
WORD normal = 0x07;  // the console's own colours, for cells beyond the screen
CONSOLE_CURSOR_INFO saved_cursor = {25, TRUE};
// Held while the console is written, so that the close handler's thread
// cannot restore it halfway through a frame.
CRITICAL_SECTION lock;

struct Locked {
  Locked() { EnterCriticalSection(&lock); }
  ~Locked() { LeaveCriticalSection(&lock); }
};

int64_t now_ms() {
  return static_cast<int64_t>(GetTickCount64());
}

HANDLE console_handle(DWORD which, const wchar_t* name) {
  HANDLE h = GetStdHandle(which);
  DWORD mode;
  if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) return h;
  // Redirected: the console is still there to show the screen and read keys.
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Blanks the visible window in the console's own colours, cursor at its top
// left: the terminal as the program's ending leaves it.
void clear_window() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return;
  const SMALL_RECT& w = info.srWindow;
  const DWORD width = static_cast<DWORD>(w.Right - w.Left + 1);
  for (SHORT row = w.Top; row <= w.Bottom; ++row) {
    DWORD done;
    FillConsoleOutputCharacterW(out, L' ', width, COORD{w.Left, row}, &done);
    FillConsoleOutputAttribute(out, normal, width, COORD{w.Left, row}, &done);
  }
  SetConsoleCursorPosition(out, COORD{w.Left, w.Top});
}

void restore() {
  if (!saved) return;
  saved = false;
  SetConsoleMode(in, saved_in_mode);
  SetConsoleMode(out, saved_out_mode);
  SetConsoleTextAttribute(out, saved_attr);
  clear_window();
  CONSOLE_CURSOR_INFO cursor = saved_cursor;
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(out, &cursor);
}

[[noreturn]] void end(int status) {
  Locked locked;
  restore();
  ExitProcess(static_cast<UINT>(status));
}

// A console program has no signals; these events stand for them, and end
// with the statuses a shell gives for the nearest ones: 130 as for SIGINT
// (Ctrl+Break, or Ctrl+C sent from outside, since the key itself is read as
// a key), 129 as for SIGHUP (the window closed, logoff, shutdown).
BOOL WINAPI on_control(DWORD event) {
  end(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? 130 : 129);
}

// A crash still leaves the console usable, then goes on as it would have.
// No lock: the crashing thread may be the one that holds it.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore();
  return EXCEPTION_CONTINUE_SEARCH;
}

// Writes the cells of `box` from `cells`, a block `cols` wide, to the same
// place in the window whose top left cell is `left`, `top` in the buffer.
void write_cells(const std::vector<WinCell>& cells, int cols, const CellBox& box, int left,
                 int top) {
  if (box.empty() || cells.empty()) return;
  std::vector<CHAR_INFO> buffer(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    buffer[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
    buffer[i].Attributes = cells[i].attr;
  }
  const COORD size{static_cast<SHORT>(cols), static_cast<SHORT>(cells.size() / cols)};
  // In bands: some consoles refuse a single write of more than 64 KB, which
  // a large window could reach.
  const int band = std::max(1, 8192 / (box.right - box.left + 1));
  for (int row = box.top; row <= box.bottom; row += band) {
    const int last = std::min(box.bottom, row + band - 1);
    SMALL_RECT region{static_cast<SHORT>(left + box.left), static_cast<SHORT>(top + row),
                      static_cast<SHORT>(left + box.right), static_cast<SHORT>(top + last)};
    if (!WriteConsoleOutputW(out, buffer.data(), size,
                             COORD{static_cast<SHORT>(box.left), static_cast<SHORT>(row)}, &region))
      end(1);
  }
}

}  // namespace

WindowsHost::WindowsHost() {
  InitializeCriticalSection(&lock);
  in = console_handle(STD_INPUT_HANDLE, L"CONIN$");
  out = console_handle(STD_OUTPUT_HANDLE, L"CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(in, &saved_in_mode) || !GetConsoleMode(out, &saved_out_mode) ||
      !GetConsoleScreenBufferInfo(out, &info))
    ExitProcess(1);  // no console to show the screen in
  saved_attr = info.wAttributes;
  normal = info.wAttributes & 0xFF;
  GetConsoleCursorInfo(out, &saved_cursor);
  saved = true;
  SetConsoleCtrlHandler(on_control, TRUE);
  SetUnhandledExceptionFilter(on_crash);

  // Keys as events: no line editing, no echo, Ctrl+C a key like any other,
  // no mouse, and changes of the buffer's size reported. Leaving out the
  // extended flags leaves quick edit and insert mode as the user set them.
  SetConsoleMode(in, ENABLE_WINDOW_INPUT);
  // Processed output makes the bell a sound rather than a glyph.
  SetConsoleMode(out, saved_out_mode | ENABLE_PROCESSED_OUTPUT);
  CONSOLE_CURSOR_INFO cursor = saved_cursor;
  cursor.bVisible = TRUE;
  SetConsoleCursorInfo(out, &cursor);
}

WindowsHost::~WindowsHost() {
  Locked locked;
  restore();
}

void WindowsHost::read_input() {
  INPUT_RECORD records[64];
  std::vector<Key> keys;
  for (;;) {
    DWORD waiting = 0, got = 0;
    if (!GetNumberOfConsoleInputEvents(in, &waiting)) end(1);
    if (waiting == 0) break;
    if (!ReadConsoleInputW(in, records, std::min<DWORD>(waiting, 64), &got)) end(1);
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
        win_keys({k.bKeyDown != 0, k.wRepeatCount, k.wVirtualKeyCode,
                  static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState},
                 keys);
      } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
        full_ = true;
      }
    }
  }
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

void WindowsHost::draw(Screen& s) {
  Locked locked;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) end(1);
  const Window w{info.srWindow.Left, info.srWindow.Top,
                 info.srWindow.Right - info.srWindow.Left + 1,
                 info.srWindow.Bottom - info.srWindow.Top + 1};
  blink_shown_ = blink_shown(now_ms());
  int cursor_col = s.x - 1, cursor_row = s.y - 1;
  // The whole window after a change of size, place or mode, since cells
  // beyond the screen must then be blanked; the notice is the whole window.
  if (full_ || w != window_ || s.cols != cols_ || !window_fits(s, w.cols, w.rows)) {
    layout_window(s, w.cols, w.rows, normal, blink_shown_, layout_);
    write_cells(layout_.cells, w.cols, CellBox{0, 0, w.cols - 1, w.rows - 1}, w.left, w.top);
    cursor_col = layout_.cursor_col;
    cursor_row = layout_.cursor_row;
  } else {
    model_cells(s, blink_shown_, cells_);
    write_cells(cells_, s.cols, CellBox{0, 0, s.cols - 1, Screen::kRows - 1}, w.left, w.top);
  }
  full_ = false;
  window_ = w;
  cols_ = s.cols;
  SetConsoleCursorPosition(
      out, COORD{static_cast<SHORT>(w.left + cursor_col), static_cast<SHORT>(w.top + cursor_row)});
  if (s.take_bells() > 0) {
    DWORD written;
    WriteConsoleW(out, L"\a", 1, &written, nullptr);
  }
}

void WindowsHost::redraw_blinking(const Screen& s) {
  Locked locked;
  blink_shown_ = blink_shown(now_ms());
  model_cells(s, blink_shown_, cells_);
  write_cells(cells_, s.cols, blinking_box(s), window_.left, window_.top);
}

void WindowsHost::wait_input(const Screen& s) {
  for (;;) {
    DWORD timeout = INFINITE;
    // Blinking is the only timed work, and only while a blinking cell shows.
    if (window_fits(s, window_.cols, window_.rows) && !blinking_box(s).empty()) {
      const int64_t now = now_ms();
      if (blink_shown(now) != blink_shown_) {
        redraw_blinking(s);
        continue;
      }
      timeout = static_cast<DWORD>(next_blink_toggle(now) - now);
    }
    const DWORD result = WaitForSingleObject(in, timeout);
    if (result == WAIT_TIMEOUT) continue;
    if (result != WAIT_OBJECT_0) end(1);
    read_input();
    if (!keys_.empty() || full_) return;
  }
}

Key WindowsHost::wait_key(Screen& s) {
  // Keys already typed are handed over before anything is drawn, so
  // type-ahead costs no output.
  if (keys_.empty()) read_input();
  while (keys_.empty()) {
    draw(s);
    wait_input(s);
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void WindowsHost::quit(int status) {
  end(status);
}

}  // namespace pc
