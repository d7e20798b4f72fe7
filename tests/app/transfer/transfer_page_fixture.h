// TransferPageFixture - page 3 on the fake hub, which lists sessions as the main window does: a
// new panel is shown to the page and listed; a closing panel is shown to the page, then leaves
// the list.
#pragma once

#include "tests/support/fake_hub.h"

class FileTransferPage;

class TransferPageFixture : public FakeHub
{
public:
    TransferPageFixture();

    FileTransferPage &page() { return *m_page; }

private:
    FileTransferPage *m_page = nullptr;
};
