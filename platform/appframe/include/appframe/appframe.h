#pragma once
// appframe: a small framework for dialog programs and dialog DLLs. See each header.
#include "appframe/app.h"
#include "appframe/dialog.h"
#include "appframe/module.h"
#include "appframe/thread.h"
#include "appframe/window.h"
