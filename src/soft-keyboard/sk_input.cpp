// The soft keyboard's public face (placeholder bodies until the modal edit lands).
#include "sk.h"

namespace SK {
char layoutLetter = 'C';

bool Init() { return false; }
void Release() {}
void SetTitle(const char*) {}
void EditText(char*) {}
}  // namespace SK
