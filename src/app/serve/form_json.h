// The form model as JSON for the page: a form with its caption, size and focus, and every
// control with its kind, name, caption, bounds (relative to its parent), value, state,
// enabled and visible flags, items and tab position, children nested.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/form.h"

namespace app::serve {

// A picture control's address for the page: the URL its PNG is fetched from.
using PictureUrl = std::function<std::string(platform::Form& form, const std::string& control)>;

// id is the name the page knows the form by.
nlohmann::ordered_json formJson(platform::Form& form, const std::string& id, const PictureUrl& pictureUrl);

}  // namespace app::serve
