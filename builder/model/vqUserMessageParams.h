// TvqUserMessageParams: one user message handed to the builder's OnUserMessage sink.
#pragma once

#include "sqlcore/common/vqObject.h"

#include <QString>
#include <cstdint>

class TvqUserMessageParams : public TPersistent
{
public:
    TvqUserMessageParams(std::uint8_t ID, const QString &Text) : MessageID(ID), MessageText(Text) {}
    // Both fields from another message; other sources go to the inherited assignment.
    void Assign(const TPersistent *Source) override
    {
        if (auto *Other = dynamic_cast<const TvqUserMessageParams *>(Source)) {
            MessageID = Other->MessageID;
            MessageText = Other->MessageText;
            return;
        }
        TPersistent::Assign(Source);
    }

    std::uint8_t MessageID;
    QString MessageText;
};
