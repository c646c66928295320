#include "ui/ranking/ResultEntry.h"

#include "scores/HighScores.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

struct Entry {
    std::int32_t lineCount = 0;
    std::int32_t score = 0;
    std::optional<QString> defaultName; // while the name prompt is open
    QString typed;
};

// The GUI thread's own: the result being entered, and what ends the program after it.
std::optional<Entry> current;
std::function<void()> pendingEnd;

// Transactions on workers, which any thread may count.
std::mutex transactionsMutex;
std::condition_variable transactionsDone;
int transactions = 0;

// Saves the result of the open name prompt under the name as it stands, at once: no box, no
// waiting that the player could cancel, since nobody is there any more.
bool SaveFromThePrompt() {
    if (!current || !current->defaultName)
        return false;
    const QString name =
        current->typed.trimmed().isEmpty() ? *current->defaultName : current->typed;
    const Entry entry = *current;
    current.reset(); // the prompt's own entry never resumes
    SaveRecord(entry.lineCount, entry.score, [name](auto&&...) { return name; });
    return true;
}

} // namespace

ResultEntry::ResultEntry(std::int32_t lineCount, std::int32_t score) {
    current = Entry{lineCount, score, std::nullopt, {}};
}

ResultEntry::~ResultEntry() {
    current.reset();
    if (pendingEnd)
        std::exchange(pendingEnd, nullptr)();
}

void NamePromptOpened(const QString& defaultName) {
    if (current)
        current->defaultName = defaultName;
}

void NameTyped(const QString& text) {
    if (current)
        current->typed = text;
}

void NamePromptClosed() {
    if (current)
        current->defaultName.reset();
}

RunningTransaction::RunningTransaction() {
    const std::lock_guard lock(transactionsMutex);
    ++transactions;
}

RunningTransaction::~RunningTransaction() {
    const std::lock_guard lock(transactionsMutex);
    if (--transactions == 0)
        transactionsDone.notify_all();
}

void EndKeepingTheResult(std::function<void()> end) {
    if (pendingEnd)
        return; // already ending once the result is stored
    if (!current || SaveFromThePrompt()) {
        end();
        return;
    }
    pendingEnd = std::move(end);
}

void FinishTheResultAtExit() {
    if (SaveFromThePrompt())
        return;
    std::unique_lock lock(transactionsMutex);
    transactionsDone.wait(lock, [] { return transactions == 0; });
}
