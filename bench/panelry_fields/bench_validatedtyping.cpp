// Typing 100 characters into the validated login field of a ten-field form
// under a style sheet, against the same typing into a plain QLineEdit with a
// QRegExpValidator in a form of ten plain line edits. Each keystroke in the
// validated field runs the validator and writes the caption frame the way a
// field watcher does (required mark, re-polished highlight, description), and
// both sides let the form repaint after every key.

#include "panelry/abstractmaketfieldview.h"
#include "panelry/fieldviewlist.h"
#include "panelry/lineeditinputfieldview.h"
#include "panelry/standardvalidator.h"
#include "tests/panelry/formstylesheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegExpValidator>
#include <QTest>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

const int keystrokes = 100;
const int fieldsPerForm = 10;

void typeLogin(QWidget *editor)
{
    for (int i = 0; i < keystrokes; ++i) {
        QTest::keyClick(editor, char('a' + i % 26));
        QApplication::processEvents();
    }
}

void BM_PlainRegExpLineEdit(benchmark::State &state)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    QLineEdit *login = nullptr;
    for (int i = 0; i < fieldsPerForm; ++i) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("input"));
        layout->addWidget(edit);
        login = login ? login : edit;
    }
    login->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[^\\s]{0,200}")), login));
    form.show();
    login->setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        login->clear();
        typeLogin(login);
    }
    state.SetItemsProcessed(state.iterations() * keystrokes);
}

void BM_ValidatedLoginField(benchmark::State &state)
{
    FieldViewList form(nullptr);
    LineEditInputFieldView *login = nullptr;
    for (int i = 0; i < fieldsPerForm; ++i) {
        auto *field = new LineEditInputFieldView;
        field->maket()->setCaption(QStringLiteral("Field %1").arg(i));
        form.addFieldView(field);
        login = login ? login : field;
    }
    StandardValidator validator(true, nullptr);
    validator.setWhiteSpaceEnabled(false);
    validator.setRussianEnabled(false);
    validator.setRange(3, 64);
    QObject::connect(login, &AbstractFieldView::changed, [&](const QVariant &value) {
        QString message;
        const int result = validator.validate(value, message);
        AbstractMaketFieldView *maket = login->maket();
        maket->setRequired(result == ValidationResult::NotFilled);
        maket->setCaptionHighlighted(result == ValidationResult::NotFilled);
        maket->setDescription(result == ValidationResult::NotFilled ? QString() : message);
    });
    form.setMinVisibleFields(fieldsPerForm);
    form.resize(480, form.minimumSizeHint().height());
    form.show();
    login->setFocus();
    QApplication::processEvents();
    for (auto _ : state) {
        login->setValue(QVariant());
        typeLogin(login->focusProxy());
    }
    state.SetItemsProcessed(state.iterations() * keystrokes);
}

BENCHMARK(BM_PlainRegExpLineEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidatedLoginField)->Unit(benchmark::kMillisecond);

// Prints as usual and keeps each benchmark's real time per iteration.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration)
                msPerIteration[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }

    std::map<std::string, double> msPerIteration;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setStyleSheet(QString::fromLatin1(formStyleSheet()));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double plain = reporter.msPerIteration["BM_PlainRegExpLineEdit"];
    const double validated = reporter.msPerIteration["BM_ValidatedLoginField"];
    if (plain > 0 && validated > 0) {
        std::printf(
            "plain QLineEdit + QRegExpValidator: %.4f ms per keystroke\n", plain / keystrokes);
        std::printf(
            "validated login field in the form:  %.4f ms per keystroke\n", validated / keystrokes);
        std::printf("ratio validated / plain:            %.2f\n", validated / plain);
    }
    benchmark::Shutdown();
    return 0;
}
