/*
 * Hands control to run() and returns its exit status.
 */
#include "app/run.h"

int main() { return quenbry::run(); }
