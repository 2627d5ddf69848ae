// An operator that answers every message box, file chooser and modal dialog at random, as a
// careless user would: any of the box's buttons, any file or none, and a few random edits,
// clicks and keys on the dialog's controls before it is closed one way or another.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "platform/operator.h"

class RandomOperator : public platform::Operator {
public:
    // files: paths a file chooser may answer with (besides cancel and a missing file).
    RandomOperator(std::mt19937_64& rng, std::vector<std::string> files) : rng_(rng), files_(std::move(files)) {}

    platform::ModalResult answerMessage(const platform::MessageRequest& request) override;
    std::optional<std::string> chooseFile(const platform::FileRequest& request) override;
    platform::ModalResult runModal(platform::Form& form) override;

    int messages = 0, files = 0, dialogs = 0;  // what was answered

private:
    std::mt19937_64& rng_;
    std::vector<std::string> files_;
    int depth_ = 0;  // nested modals (a box shown from a dialog's handler)
};

// A value a user might type into any field: numbers in every notation, blanks and nonsense.
std::string randomTypedValue(std::mt19937_64& rng);
