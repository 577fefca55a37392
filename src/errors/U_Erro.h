// TF_Erro, the module-wide error dialog F_Erro: its Translate is the application-wide exception
// handler from DBSync on. It asks the server (norva.pkg_erro.mensagem_erro) to turn a failure's
// technical message into a message for the user, shows that message in a small borderless
// window, and keeps the technical message so that both can be copied to the clipboard. A
// failure whose message holds "CTB_ONLINE" runs the accounting inconsistency review instead.
//
// The technical message is the failure's own text: for a database failure the server's message,
// which the access layer never mixes with statement text, so it holds no password.
#pragma once

#include "platform/ui/Form.h"

#include <QString>

#include <exception>

class QAction;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace norva::errors {

class TF_Erro : public norva::ui::Form
{
    Q_OBJECT

public:
    explicit TF_Erro(QWidget *parent = nullptr);
    ~TF_Erro() override;

    // The technical message of the last failure handled by the normal branch.
    QString sMensagemTecnica;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // The exception handler. Throws, without showing anything, what the translation statement
    // throws (sMensagemTecnica then already holds the new message, the memo the previous one),
    // and what the review sequence throws.
    void Translate(QObject *Sender, const std::exception &failure);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The text of a failure as the module shows and keeps it: the server's message for a
    // database failure, what() for any other.
    static QString messageOf(const std::exception &failure);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The module-wide reference: from load until LibExit frees it; null before and after.
extern TF_Erro *F_Erro;

} // namespace norva::errors
