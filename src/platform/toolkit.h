// The whole toolkit model in one include: forms, controls, edits, canvas, standard boxes.
#pragma once

#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/edit.h"
#include "platform/form.h"
#include "platform/operator.h"
