// The manual as a PDF: a small Markdown renderer (headings, paragraphs, lists, tables, code
// blocks, PNG images) drawing A4 pages through Cairo's PDF surface.
#pragma once

#include <iosfwd>
#include <string>

namespace app {

// Renders the Markdown file source to the PDF out; images are found relative to source's
// folder and a missing one is replaced by its alternative text. false with a reason in error.
bool renderManualPdf(const std::string& source, const std::string& out, std::string& error);

// The `manual` command: exitDone, or exitBadInput when the source cannot be read or the PDF
// cannot be written.
int manualCommand(const std::string& source, const std::string& out, std::ostream& msg, std::ostream& err);

// A line of Markdown text as it is printed: `code` and **bold** markers, emphasis stars and
// backslash escapes removed, links reduced to their text.
std::string plainInline(const std::string& text);

}  // namespace app
