#pragma once
// The one way a text field with a rule for its text (the digits of a number, an address) holds to
// that rule, whatever the field: the point and automation fields, the curve numbers, the console
// user, the console address.
//
// - An edit of the user's (a key, an input method's text, a paste, a cut) whose resulting text the
//   rule refuses is refused, and the platform's alert sounds (Dialogs::beep), whatever the field
//   held before. Qt's line edit on its own undoes a refused edit only when the text before it was
//   admitted: after a text the rule refuses, it would keep every key typed.
// - A text the program writes (setText) is shown exactly as written, even one the rule refuses
//   (a number with more digits than a user may type); it never sounds. Until the program writes
//   another, the field takes that text back too (an undo, or the same text pasted).
// - A paste (by any of the platform's paste keys, the field's context menu, or the middle button)
//   puts in the clipboard's text without the blanks around it and one line break at its end
//   (PastedFieldText): a spreadsheet cell's "0.5\n" is 0.5.
// - Typing a character into a read-only field sounds too: the field passes it on unused.

class QLineEdit;
class QValidator;

// Makes rule (owned by the field from now on) the rule of field's text, as described above. The
// field's validator() then answers for the rule; set nothing else as its validator.
void SetFieldRule(QLineEdit *field, QValidator *rule);
