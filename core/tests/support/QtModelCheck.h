// Qt's item-model tester in GoogleTest programs (header only: for test
// programs that link Qt6::Test). While a TModelCheck lives, the tester walks
// the model after every change it signals, and each of its complaints is a
// test failure. Give it small models: it walks every row.
#pragma once

#include <QAbstractItemModelTester>
#include <QApplication>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

class TModelCheck {
public:
    explicit TModelCheck(QAbstractItemModel* model) {
        Previous() = qInstallMessageHandler(&TModelCheck::Handle);
        FTester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~TModelCheck() {
        FTester.reset();
        qInstallMessageHandler(Previous());
    }
    TModelCheck(const TModelCheck&) = delete;
    TModelCheck& operator=(const TModelCheck&) = delete;

    // The application the models' icons and fonts need, made once (offscreen
    // through CTest).
    static void EnsureApp() {
        if (QApplication::instance()) return;
        static int argc = 1;
        static char name[] = "model_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }

private:
    static QtMessageHandler& Previous() {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
            std::strcmp(context.category, "qt.modeltest") == 0) {
            ADD_FAILURE() << "model tester: " << message.toStdString();
            return;
        }
        if (Previous()) Previous()(type, context, message);
    }

    std::unique_ptr<QAbstractItemModelTester> FTester;
};
