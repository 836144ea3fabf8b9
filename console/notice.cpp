#include "console/notice.h"

#include "console/screen.h"

namespace pc {

std::string notice_text(int cols) {
  // 0xA4 is "ñ", 0xA1 "í".
  return "Ventana peque\xA4"
         "a: ampl\xA1"
         "ela a " +
         std::to_string(cols) + " x " + std::to_string(Screen::kRows);
}

}  // namespace pc
