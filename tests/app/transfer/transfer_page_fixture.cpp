#include "tests/app/transfer/transfer_page_fixture.h"

#include "app/transfer/file_transfer_page.h"

TransferPageFixture::TransferPageFixture()
    : m_page(new FileTransferPage(*this, &window))
{
    window.setCentralWidget(m_page);
    host_page(m_page);
    m_page->first_fill();
    m_page->on_sessions_changed();
}
