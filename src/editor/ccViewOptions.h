#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;

// The sidebar panel "VIEW OPTIONS": eight check boxes, one per optional layer of the editor
// picture. The panel knows nothing of the editor: every change of a box, by a click or through a
// setter, is reported as the box's Show... signal with the new value, and the embedding window
// copies that into the editor's draw flag.
class ccViewOptions : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool HDGrid READ HDGrid WRITE setHDGrid)
    Q_PROPERTY(bool FullResBezier READ FullResBezier WRITE setFullResBezier)
    Q_PROPERTY(bool EOSResolution READ EOSResolution WRITE setEOSResolution)
    Q_PROPERTY(bool BezierHandles READ BezierHandles WRITE setBezierHandles)
    Q_PROPERTY(bool HandlePaths READ HandlePaths WRITE setHandlePaths)
    Q_PROPERTY(bool AcelDecelOverlay READ AcelDecelOverlay WRITE setAcelDecelOverlay)
    Q_PROPERTY(bool EightBitResolution READ EightBitResolution WRITE setEightBitResolution)
    Q_PROPERTY(bool GuideCurve READ GuideCurve WRITE setGuideCurve)

public:
    explicit ccViewOptions(QWidget *parent = nullptr);

    // Each getter returns its box's value, enabled or not; each setter writes the box's value,
    // which runs the box's action exactly as a click would (so the Show... signal follows a change).
    bool HDGrid() const;
    void setHDGrid(bool value);
    bool FullResBezier() const;
    void setFullResBezier(bool value);
    bool EOSResolution() const;
    void setEOSResolution(bool value);
    bool BezierHandles() const;
    void setBezierHandles(bool value);
    bool HandlePaths() const;
    void setHandlePaths(bool value);
    bool AcelDecelOverlay() const;
    void setAcelDecelOverlay(bool value);
    bool EightBitResolution() const;
    void setEightBitResolution(bool value);
    bool GuideCurve() const;
    void setGuideCurve(bool value);

    // The controls themselves; the embedding window sets and reads their enabled state.
    QCheckBox *cbHDGrid() const { return m_cbHDGrid; }
    QCheckBox *cbFullResBezier() const { return m_cbFullResBezier; }
    QCheckBox *cbEosResolution() const { return m_cbEosResolution; }
    QLabel *lTitle() const { return m_lTitle; }
    QCheckBox *cbBezierHandles() const { return m_cbBezierHandles; }
    QCheckBox *cbHandlePaths() const { return m_cbHandlePaths; }
    QCheckBox *cbAcelDecelOverlay() const { return m_cbAcelDecelOverlay; }
    QCheckBox *cb8BitResolution() const { return m_cb8BitResolution; }
    QCheckBox *cbGuideCurve() const { return m_cbGuideCurve; }

signals:
    void ShowHDGrid(bool value);
    void ShowBezier(bool value);
    void ShowEOSCurve(bool value);
    void ShowHandles(bool value);
    void ShowHandlePaths(bool value);
    void ShowAcelDecel(bool value);
    void Show8BitCurve(bool value);
    void ShowGuideCurve(bool value);

private:
    void Layout();
    void CreateControls();
    QCheckBox *makeCheckBox(const QString &name, int left, int top, int width,
                            const QString &caption, bool checked);

    void cbHDGrid_Action();
    void cbFullResBezier_Action();
    void cbEosResolution_Action();
    void cbBezierHandles_Action();
    void cbHandlePaths_Action();
    void cbAcelDecelOverlay_Action();
    void cb8BitResolution_Action();
    void cbGuideCurve_Action();

    QCheckBox *m_cbHDGrid = nullptr;
    QCheckBox *m_cbFullResBezier = nullptr;
    QCheckBox *m_cbEosResolution = nullptr;
    QLabel *m_lTitle = nullptr;
    QCheckBox *m_cbBezierHandles = nullptr;
    QCheckBox *m_cbHandlePaths = nullptr;
    QCheckBox *m_cbAcelDecelOverlay = nullptr;
    QCheckBox *m_cb8BitResolution = nullptr;
    QCheckBox *m_cbGuideCurve = nullptr;
};
