#pragma once

// What the market screens use of the card form: the form itself, its field frame and controls.

#include "market/form/card_config_form.h"
#include "market/form/config_field_controls.h"
#include "market/form/config_field_label.h"
#include "market/form/config_form_send_button.h"
