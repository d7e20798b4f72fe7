// A table of requested paths and what a transfer root makes of them.
#pragma once

#include <QString>
#include <QVector>

#include <gtest/gtest.h>

#include "components/network_engine.h"

struct ResolveCase
{
    QString request;
    QString expected; // empty: refused
};

inline void expect_resolutions(
    const network_engine::FileRootPolicy &policy, const QVector<ResolveCase> &cases)
{
    for (const ResolveCase &c : cases) {
        const std::optional<QString> got = policy.resolve(c.request);
        if (c.expected.isEmpty())
            EXPECT_FALSE(got.has_value())
                << c.request.toStdString() << " -> " << got.value_or(QString()).toStdString();
        else
            EXPECT_EQ(got.value_or(QStringLiteral("<refused>")), c.expected)
                << c.request.toStdString();
    }
}
