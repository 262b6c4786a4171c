#pragma once
#include "platform/beeps.h"
