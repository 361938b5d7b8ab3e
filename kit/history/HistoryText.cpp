/*
 * Prints the records as one JSON array while holding only a bounded part of the text in memory. A
 * record is first turned into an outline with its two long lists emptied; the outline is then
 * walked key by key, and where one of those lists belongs its elements are printed one at a time
 * from the record itself. All text gathers in one shared buffer that goes to the caller's function
 * when it is large enough and once more at the end. A refusal there comes back as false through
 * every level, and nothing more is printed.
 */
#include "kit/history/HistoryText.h"

#include <map>
#include <string>

namespace corvanta {
namespace {

// A threshold, not a limit: it is tested after a whole element has been added, so a piece can
// exceed it by that element.
constexpr std::size_t pieceBytes = std::size_t{1} << 20;
constexpr std::size_t indentStep = 2;

// Holds the caller's function by reference, so it must not outlive the call that was given that
// function.
class Pieces {
public:
    explicit Pieces(const std::function<bool(std::string_view)>& write) : write_(write) {}

    std::string& text() { return text_; }
    // True without calling `write_` while the buffer is below the threshold; otherwise the answer
    // is that of the hand-over.
    bool handOnWhenFull() { return text_.size() < pieceBytes || handOn(); }
    bool handOn() {
        const bool taken = write_(text_);
        // The buffer is emptied even when the piece was refused. That text is gone, so a caller
        // that gets false has to stop rather than try again.
        text_.clear();
        return taken;
    }

private:
    const std::function<bool(std::string_view)>& write_;
    std::string text_;
};

// `value` printed where its lines stand `indent` spaces in. Text that is not UTF-8 (a tool's output
// kept as an error text) is written with replacement characters. A printed string never holds a line
// break of its own (it is escaped), so each one starts a line of the value.
void appendIndented(std::string& out, const Json& value, std::size_t indent) {
    const std::string text = value.dump(indentStep, ' ', false, Json::error_handler_t::replace);
    std::size_t from = 0;
    // The first line gets no indent because the caller has already written the spaces or the key
    // before it. With indent 4, an object holding "a": 1 puts its brace where the text stands, its
    // member 6 spaces in (4 added to the dump's own 2) and its closing brace 4 spaces in.
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        out.append(text, from, end + 1 - from);
        out.append(indent, ' ');
    }
    out.append(text, from);
}

template <typename Element>
bool appendList(Pieces& out, const std::vector<Element>& elements, std::size_t indent) {
    // An empty list stays on one line, as the JSON library prints it; the general path would put
    // the brackets on two lines.
    if (elements.empty()) {
        out.text() += "[]";
        return true;
    }
    out.text() += "[\n";
    for (std::size_t index = 0; index < elements.size(); ++index) {
        out.text().append(indent + indentStep, ' ');
        // The JSON value of one element lives only for this statement, so memory grows with the
        // largest element and not with the list.
        appendIndented(out.text(), Json(elements[index]), indent + indentStep);
        out.text() += index + 1 < elements.size() ? ",\n" : "\n";
        if (!out.handOnWhenFull()) return false;
    }
    out.text().append(indent, ' ');
    out.text() += ']';
    return true;
}

using MemberWriter = std::function<bool(Pieces&, std::size_t indent)>;

// `outline`, an object, printed with the members named in `written` written by them in its place.
bool appendObject(Pieces& out, const Json& outline, std::size_t indent,
                  const std::map<std::string, MemberWriter, std::less<>>& written) {
    // The outline must have at least one member, since the library prints an empty object on a
    // single line.
    out.text() += "{\n";
    std::size_t left = outline.size();
    for (const auto& [key, value] : outline.items()) {
        out.text().append(indent + indentStep, ' ');
        out.text() += Json(key).dump();
        out.text() += ": ";
        // A writer runs only when the outline has its key. A list replaced by a writer must
        // therefore be present in the outline, even though empty, or it would be missing from the
        // text.
        if (const auto writer = written.find(key); writer != written.end()) {
            if (!writer->second(out, indent + indentStep)) return false;
        } else {
            appendIndented(out.text(), value, indent + indentStep);
        }
        out.text() += --left > 0 ? ",\n" : "\n";
    }
    out.text().append(indent, ' ');
    out.text() += '}';
    return true;
}

// The record as it is stored, less the two lists that grow with the size of the removal.
Json outlineOf(const UninstallRecord& record) {
    // Each field is named here one by one. A field added to either type has to be added here too,
    // otherwise it is stored with its default value.
    const AnalysisSnapshot& before = record.preRemovalSnapshot;
    return UninstallRecord{.id = record.id,
                           .createdAt = record.createdAt,
                           .identity = record.identity,
                           .preRemovalSnapshot = AnalysisSnapshot{.id = before.id,
                                                                  .createdAt = before.createdAt,
                                                                  .appURL = before.appURL,
                                                                  .identity = before.identity,
                                                                  .isApplicationRunning = before.isApplicationRunning,
                                                                  .findings = {}},
                           .operations = {},
                           .postRemovalSnapshot = record.postRemovalSnapshot,
                           .backgroundServiceOperations = record.backgroundServiceOperations,
                           .followUpSnapshot = record.followUpSnapshot};
}

// The writers nest: the one for the snapshot prints the snapshot's outline and hands its findings
// to a further writer. They refer to `record` and `outline`, which stay alive until the last line
// returns.
bool appendRecord(Pieces& out, const UninstallRecord& record, std::size_t indent) {
    const Json outline = outlineOf(record);
    const MemberWriter findings = [&record](Pieces& to, std::size_t at) {
        return appendList(to, record.preRemovalSnapshot.findings, at);
    };
    const MemberWriter snapshot = [&](Pieces& to, std::size_t at) {
        return appendObject(to, outline.at("preRemovalSnapshot"), at, {{"findings", findings}});
    };
    const MemberWriter operations = [&record](Pieces& to, std::size_t at) {
        return appendList(to, record.operations, at);
    };
    return appendObject(out, outline, indent, {{"operations", operations}, {"preRemovalSnapshot", snapshot}});
}

}  // namespace

bool writeHistoryText(const std::vector<UninstallRecord>& records, const std::function<bool(std::string_view)>& write) {
    Pieces out(write);
    if (records.empty()) {
        out.text() = "[]";
        return out.handOn();
    }
    out.text() += "[\n";
    for (std::size_t index = 0; index < records.size(); ++index) {
        out.text().append(indentStep, ' ');
        if (!appendRecord(out, records[index], indentStep)) return false;
        out.text() += index + 1 < records.size() ? ",\n" : "\n";
        if (!out.handOnWhenFull()) return false;
    }
    out.text() += ']';
    // The closing bracket is always still in the buffer here, so this last hand-over is needed
    // even when a full piece has just gone out.
    return out.handOn();
}

}  // namespace corvanta
