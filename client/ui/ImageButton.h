#pragma once

// A button drawn only from three pictures: normal, pressed and mouse over. The caption is not
// drawn; it remains the button's accessible name.

#include "ui/OwnerDrawButton.h"

#include <QPixmap>

#include <array>

class CImageButton : public COwnerDrawButton
{
    Q_OBJECT

public:
    using COwnerDrawButton::COwnerDrawButton;

    // Reads the three pictures. A name is looked up as given (relative names in the working
    // folder), then with the extensions .png, .bmp, .gif and .svg, and last among the
    // client's own pictures (":/icons/<name>.svg"). Returns false if any is missing; a
    // missing picture draws nothing.
    bool SetImages(const QString& strNormal, const QString& strPressed, const QString& strOver,
                   int nWidth, int nHeight);

    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

    // The picture file a name stands for; empty when there is none.
    static QString ResolveImageFile(const QString& strName);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Picture
    {
        Normal,
        Pressed,
        Over
    };
    // Reads the pictures again for a pixel ratio, once per change of ratio: a scalable
    // picture is rendered at the pixels it covers, so it stays sharp on any screen.
    void ReadPictures(qreal ratio);

    std::array<QString, 3> m_files;
    std::array<QPixmap, 3> m_pictures;
    qreal m_ratio = 0;
    QSize m_size{32, 32};
};
