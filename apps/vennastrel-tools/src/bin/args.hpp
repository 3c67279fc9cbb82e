#pragma once
#include "vennastrel/dat2krv_front.hpp"
