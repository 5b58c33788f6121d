#pragma once
// A number field of the sidebar panels (control points, automation): it holds to the fields'
// rule (NewNumberFieldValidator) as every ruled field does (SetFieldRule), and remembers its last
// number (KeepLastNumber).

#include "ui/PanelStyle.h"

#include <QLineEdit>

class NumberField final : public QLineEdit
{
    Q_OBJECT

public:
    NumberField(const QString &text, NumberSign sign, QWidget *parent);
};
