// The workbench's questions answered by a test: from queues, with the
// messages and errors it showed recorded.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>

#include "qt/dialogs.h"

namespace lumarc {

// Answers the workbench's questions from queues and records its messages.
class TFakeDialogs final : public IWorkbenchDialogs {
 public:
  std::deque<QString> OpenAnswers, SaveAnswers, ImageAnswers;
  std::deque<TSaveAnswer> PromptAnswers;
  QStringList Messages, Errors;
  int Prompts = 0, SaveDialogs = 0;

  QString AskOpenSource(QWidget*) override { return Take(OpenAnswers); }
  QString AskSaveSource(QWidget*, const QString&) override {
    ++SaveDialogs;
    return Take(SaveAnswers);
  }
  QString AskSaveImage(QWidget*) override { return Take(ImageAnswers); }
  TSaveAnswer AskSaveChanges(QWidget*) override {
    ++Prompts;
    if (PromptAnswers.empty()) return TSaveAnswer::Cancel;
    const TSaveAnswer a = PromptAnswers.front();
    PromptAnswers.pop_front();
    return a;
  }
  void ShowMessage(QWidget*, const QString& text) override { Messages << text; }
  void ShowError(QWidget*, const QString& text) override { Errors << text; }
  // Rename Symbol's answers, and the names it asked about.
  std::deque<QString> NameAnswers;
  QStringList NamesAsked;
  QString AskNewName(QWidget*, const QString& name) override {
    NamesAsked << name;
    return Take(NameAnswers);
  }

 private:
  static QString Take(std::deque<QString>& q) {
    if (q.empty()) return {};
    QString s = q.front();
    q.pop_front();
    return s;
  }
};

}  // namespace lumarc
