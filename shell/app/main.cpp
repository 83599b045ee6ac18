#include "app/run.h"

int main() {
  quenbry::run();
  return 0;
}
