// The decoding engine: started by the front end with the shared-memory
// key and its directories (see zelvodec -h for the options it accepts).
#include "host/startup.h"

int main(int argc, char** argv) { return zv::engine_main(argc, argv); }
