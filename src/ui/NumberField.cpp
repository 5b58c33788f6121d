/*
 * A ruled number field whose starting text, set first, is its first remembered number.
 */
#include "ui/NumberField.h"

#include "ui/FieldRule.h"

NumberField::NumberField(const QString &text, NumberSign sign, QWidget *parent) : QLineEdit(parent)
{
    setText(text);
    SetFieldRule(this, NewNumberFieldValidator(this, sign));
    KeepLastNumber(this);
}
