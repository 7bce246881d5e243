#include "misc.h"
#include <iostream>
int main() { std::cout << SmartFloatToStr(1.5) << "\n"; }
