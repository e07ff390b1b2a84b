#include "lifespan/LifespanCounter.h"

TfrmLifespanCounter* frmLifespanCounter = nullptr;

TfrmLifespanCounter::TfrmLifespanCounter(vcl::TComponent* owner) : vcl::TForm(owner)
{
    setName("frmLifespanCounter");
    setCaption("Lifespan Counter");
}
