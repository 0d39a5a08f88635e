#include "installer/install_state.h"

install_state installation;
