// The error dialog: its layout, Translate and the clipboard text.
#include "errors/U_Erro.h"

#include "errors/U_ProcessarContabilizacaoInconsistencia.h"
#include "module/U_Datamodule_Library.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Dispatch.h"
#include "platform/ui/Pictures.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QToolButton>

namespace norva::errors {

TF_Erro *F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget *parent) : Form(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
    setFixedSize(479, 208);

    // The warning sign, 53 by 57 pixels.
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("Image2"));
    icon->setGeometry(164, 14, 53, 57);
    icon->setPixmap(norva::ui::Pictures::pixmap(norva::ui::Picture::Warning, icon->size(),
                                                devicePixelRatioF()));
    icon->setFocusPolicy(Qt::NoFocus);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The memo lies on the background picture: transparent, navy text.
    Memo1->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; color: navy; }"));
    Memo1->viewport()->setAutoFillBackground(false);
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    // The memo is the only control that takes the focus.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    SpeedButton1->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    norva::ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this,
                              [this] { SpeedButton1Click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    // Enter closes the dialog through this item's shortcut, wherever the focus is; nothing
    // handles Escape.
    Fechar1->setShortcuts({ QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) });
    Fechar1->setShortcutContext(Qt::WindowShortcut);
    addAction(Fechar1);
    norva::ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                              [this] { Copiarinformaestcnicas1Click(); });
    norva::ui::connectGuarded(Fechar1, &QAction::triggered, this, [this] { SpeedButton1Click(); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_Erro::~TF_Erro() = default;

QString TF_Erro::messageOf(const std::exception &failure)
{
    if (const auto *database = dynamic_cast<const norva::db::DatabaseError *>(&failure))
        return database->message();
    return QString::fromUtf8(failure.what());
}

void TF_Erro::Translate(QObject *, const std::exception &failure)
{
    const QString message = messageOf(failure);
    if (message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        ProcessarInconsistenciaContabil();
        return;
    }
    sMensagemTecnica = message;
    {
        // Released on every path; a failure here leaves the dialog hidden and travels on.
        norva::db::Query query(QString::fromLatin1(norva::module::kDatabaseName));
        query.setLines(
                { QStringLiteral("select norva.pkg_erro.mensagem_erro(:1) mensagem from dual") });
        query.param(QStringLiteral("1")).setText(message);
        query.open();
        Memo1->setPlainText(query.value(QStringLiteral("mensagem")).asText());
    }
    Memo1->setFocus();
    exec();
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    const QString crlf = QStringLiteral("\r\n");
    // The memo's lines as shown, joined by CR LF as a memo's text is.
    const QString shown = Memo1->toPlainText().split(QLatin1Char('\n')).join(crlf);
    norva::ui::Dialogs::instance().setClipboardText(
            QStringLiteral("****** Mensagem Exibida ******") + crlf + shown + crlf + crlf
            + QStringLiteral("****** Mensagem Técnica ******") + crlf + sMensagemTecnica + crlf);
}

void TF_Erro::paintEvent(QPaintEvent *)
{
    // The background picture over the whole client area: white, a soft navy band at the left
    // and a thin navy frame, since the window has no border of its own.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, QColor(0, 0, 128, 70));
    band.setColorAt(1, QColor(0, 0, 128, 0));
    p.fillRect(QRect(0, 0, 150, height()), band);
    p.setPen(QPen(QColor(0, 0, 128), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
    p.setPen(QPen(QColor(0, 0, 128, 90), 1));
    p.drawLine(159, 164, 464, 164);
}

} // namespace norva::errors
