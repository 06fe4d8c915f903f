#pragma once

#include <QString>

#include <initializer_list>

// The message box vocabulary every caller uses: kinds of box, buttons and the modal results
// the buttons give back.

enum TMsgDlgType
{
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom
};

// Buttons in the order they appear in a box.
enum TMsgDlgBtn
{
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
constexpr int MsgDlgBtnCount = mbClose + 1;

// A set of buttons (one bit per TMsgDlgBtn).
class TMsgDlgButtons
{
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= 1u << b;
    }
    constexpr bool contains(TMsgDlgBtn b) const { return (m_bits >> b) & 1u; }
    constexpr TMsgDlgButtons &operator<<(TMsgDlgBtn b)
    {
        m_bits |= 1u << b;
        return *this;
    }
    constexpr bool isEmpty() const { return m_bits == 0; }
    constexpr unsigned bits() const { return m_bits; }
    constexpr bool operator==(const TMsgDlgButtons &) const = default;

private:
    unsigned m_bits = 0;
};

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrAbort = 3;
constexpr int mrRetry = 4;
constexpr int mrIgnore = 5;
constexpr int mrYes = 6;
constexpr int mrNo = 7;
constexpr int mrClose = 8;
constexpr int mrHelp = 9;
constexpr int mrAll = 12;
constexpr int mrNoToAll = 13;
constexpr int mrYesToAll = 14;

// The modal result a button closes its box with (mrHelp for Help, which does not close it).
int ModalResultOf(TMsgDlgBtn button);
// The standard caption of a button, with its mnemonic ("&Yes", "OK", "N&o to All", ...).
QString StandardButtonCaption(TMsgDlgBtn button);
// The title a box of the given type carries; a custom box takes the application's name.
QString MessageDialogTitle(TMsgDlgType type);
// The button Escape presses: Cancel, else No, else OK; mbHelp when the set has none of them.
TMsgDlgBtn EscapeButtonOf(TMsgDlgButtons buttons);
