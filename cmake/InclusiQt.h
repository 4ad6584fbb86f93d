// Qt classes some sources use without including them, given to every
// compile step of our targets by the build.
#pragma once
#if defined(__cplusplus) && !defined(CURAVEL_SENZA_INCLUSI_QT)
#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#endif
