#pragma once

// A listening server whose accepted connections are served by OSC endpoints.
#include "osc/OSCTCPSocket.h"

#include <QTcpServer>
#include <memory>
#include <vector>

class EndpointServer : public QTcpServer
{
public:
    // Called with each new endpoint before it reads anything, to attach handlers.
    std::function<void(PelkoOSC::OSCTCPSocket &)> prepare;
    std::vector<std::unique_ptr<PelkoOSC::OSCTCPSocket>> endpoints;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto endpoint = std::make_unique<PelkoOSC::OSCTCPSocket>();
        if (prepare)
            prepare(*endpoint);
        if (endpoint->setSocketDescriptor(descriptor))
            endpoints.push_back(std::move(endpoint));
    }
};
