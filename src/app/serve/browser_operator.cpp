// The browser operator.
#include "app/serve/browser_operator.h"

#include "platform/form.h"

namespace app::serve {

// Shows one modal to the page and blocks until it is answered or the session stops. The three
// callers keep the OpenModal in their own frame, so open_ holds its pointer only while serve_
// runs; a modal opened meanwhile ends first.
void BrowserOperator::await(OpenModal& m, const std::function<bool()>& done) {
    open_.push_back(&m);
    serve_(done);
    open_.pop_back();
}

platform::ModalResult BrowserOperator::answerMessage(const platform::MessageRequest& request) {
    OpenModal m;
    m.kind = OpenModal::Message;
    m.message = request;
    await(m, [&] { return m.answer.has_value(); });
    if (m.answer) return *m.answer;
    // Closed unanswered (the session stops): a box with only OK says OK, any other Cancel.
    return request.buttons == platform::mbOK ? platform::ModalResult::OK : platform::ModalResult::Cancel;
}

std::optional<std::string> BrowserOperator::chooseFile(const platform::FileRequest& request) {
    OpenModal m;
    m.kind = OpenModal::File;
    m.file = request;
    await(m, [&] { return m.chosen.has_value(); });
    return m.chosen ? *m.chosen : std::nullopt;
}

platform::ModalResult BrowserOperator::runModal(platform::Form& form) {
    OpenModal m;
    m.kind = OpenModal::Dialog;
    m.form = &form;
    await(m, [&] { return form.modalDone(); });
    // Still open here means the session stopped; the form is closed before its result is read.
    if (!form.modalDone()) form.userCloseBox();
    return form.modalResult();
}

}  // namespace app::serve
