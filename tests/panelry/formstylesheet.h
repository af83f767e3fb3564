#ifndef TESTS_PANELRY_FORMSTYLESHEET_H
#define TESTS_PANELRY_FORMSTYLESHEET_H

// A style sheet in the manner of the program's own: it selects on the
// toolkit's object names and on the "highlighted" and "border" properties.
inline const char *formStyleSheet()
{
    return R"(
QWidget { font-family: "DejaVu Sans"; font-size: 13px; color: rgb(40, 40, 40); }
#FieldViewList, #scrollAreaWidgetContents { background: white; }
QScrollArea#scrollArea { border: none; background: white; }
QFrame#StandardMaketFieldView { border: 3px solid transparent; }
QFrame#StandardMaketFieldView[border="true"] {
    border: 3px solid rgb(200, 30, 40); border-bottom: none;
}
QLabel#labelCaption { color: rgb(90, 90, 90); font-weight: bold; }
QLabel#labelCaption[highlighted="true"] { color: rgb(200, 30, 40); }
QLabel#labelRequiredIndicator { color: rgb(200, 30, 40); font-size: 16px; }
QLabel#labelDescription { color: rgb(200, 30, 40); font-size: 11px; }
QLineEdit#input, QAbstractSpinBox#input, QComboBox {
    border: 1px solid rgb(190, 190, 190); border-radius: 2px;
    min-height: 28px; padding: 0 4px; background: rgb(250, 250, 250);
}
QLineEdit#input:focus, QAbstractSpinBox#input:focus { border-color: rgb(200, 30, 40); }
QComboBox::drop-down { width: 24px; border: none; }
QComboBox QAbstractItemView {
    border: 3px solid rgb(200, 30, 40); border-top: none; background: white;
    selection-background-color: rgb(250, 225, 225); selection-color: black;
}
QFrame#PasswordFieldViewButtons QToolButton { border: none; padding: 2px; }
QFrame#GroupButtonVariantFieldView QRadioButton { spacing: 6px; }
QFrame#GroupButtonVariantFieldView QPushButton {
    border: 1px solid rgb(190, 190, 190); min-height: 26px; padding: 0 10px;
}
QFrame#GroupButtonVariantFieldView QPushButton:checked {
    background: rgb(200, 30, 40); color: white;
}
QFrame#LabelFieldView QLabel { color: rgb(20, 90, 170); }
)";
}

#endif // TESTS_PANELRY_FORMSTYLESHEET_H
