#pragma once

#include "platform/dac/ConnectionSettings.h"

#include <QString>
#include <memory>

class TFQBuilder;

namespace apptest {

// A shown query window whose connection to these settings is open; null (with a test failure)
// when it did not open.
std::unique_ptr<TFQBuilder> connectedQueryWindow(const dac::ConnectionSettings &settings);
// Puts the text into the editor, clicks a run button and waits until the run's outcome shows.
// Returns false when it did not come (or the run did not start).
bool runText(TFQBuilder &window, const QString &sql, bool batch = false);
// The log's lines with their date and time cut off: "Executando...", "Erro: ..." and so on.
QStringList logEvents(const TFQBuilder &window);

} // namespace apptest
