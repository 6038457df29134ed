#pragma once

// The factories that place background images: "backgroundimage" makes a new image on the rectangle the user
// drags, fitted to the picture's aspect; "alignbackgroundimage" moves, turns and scales an image so that two
// of its points land on two targets; the rotate-wheel factory turns an image with the rotation wheels for
// the editor.  They make no document objects: each changes its image directly, and their results can be
// undone only on the editor's stack.  Also the image snap points that any point picker can offer.  Main
// thread only; they never calculate in the command processor.

#include "commands/GeometryFactory.h"
#include "views/BackgroundImage.h"

class QorScriptable;

// The corners, edge midpoints and centres of the shown images not being edited, in list order, as the
// picker's custom snap points labelled "End", "Mid" and "Cen".
void AddBackgroundImageSnaps(QorScriptable* picker);

// The snap points of an image in frame coordinates: the four corners (End), the four edge midpoints (Mid)
// and the centre (Cen).
struct BackgroundImageSnapPoint
{
    double x;
    double y;
    const wchar_t* key;
};
void GetBackgroundImageSnapPoints(const BackgroundImage& image, BackgroundImageSnapPoint points[9]);

class BackgroundImageFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(BackgroundImageFactory)

public:
    static const wchar_t* GetFactoryName() { return L"backgroundimage"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void Update() override;
    void Commit() override;
    void Cancel() override;

    BackgroundImage* GetImage() const { return m_Image.Get(); }

    // getOpenFileName(): the chosen picture's path, or "" when the user cancelled.
    QorVariant getOpenFileName(MethodArgs& args);
    // addSnaps(pointPicker): offers the images' snap points to the picker.
    QorVariant addSnaps(MethodArgs& args);

private:
    CRefPtr<BackgroundImage> m_Image;
    bool m_Updated = false;
};

class AlignBackgroundImageFactory : public GeometryFactoryBase
{
    QOR_SCRIPTABLE_CLASS(AlignBackgroundImageFactory)

public:
    static const wchar_t* GetFactoryName() { return L"alignbackgroundimage"; }
    const wchar_t* GetName() const override { return GetFactoryName(); }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    void Update() override;
    void Commit() override;
    void Cancel() override;

    // setImage(image): the image to align, its placement now kept to restore on cancel.
    QorVariant setImage(MethodArgs& args);

private:
    CRefPtr<BackgroundImage> m_Image;
    BaseParamPlane<double> m_SavedFrame;
    double m_SavedWidth = 0;
    double m_SavedHeight = 0;
};

// The name the rotation wheels know the background-image factory by.
extern const wchar_t* const pBackgroundImageRotateWheelFactoryName;

class BackgroundImageRotateWheelFactory : public GeometryFactoryBase
{
public:
    const wchar_t* GetName() const override { return pBackgroundImageRotateWheelFactoryName; }
    void GetInputData(const InputData** table, unsigned long* count) const override;
    // The base initialisation without inputs, and the image whose frame the wheels turn from.
    void Initialize(BackgroundImage* image);
    // The image's frame: the one it had at initialisation, moved by the "Frame" input's transform.
    void Update() override;
    // Records the turn on the editor's stack; the factory stays as it is.
    void Commit() override;

private:
    using GeometryFactoryBase::Initialize;

    CRefPtr<BackgroundImage> m_Image;
    BaseParamPlane<double> m_SavedFrame;
};
