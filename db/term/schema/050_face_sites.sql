-- Face-recognition sites as the terminal side knows them: which application
-- server holds the site's member data, and the site's workers in progress that
-- a tablet checks a typed card code or worker number against. Both are written
-- by pnmrfauthj in the member database.

create table plfacesite (
    member_mid varchar(10) not null,
    pliscode varchar(10) not null,
    dbaddress varchar(60),
    regdate timestamp default current_timestamp,
    primary key (member_mid, pliscode)
);

create table plfaceauth (
    member_mid varchar(10) not null,
    pliscode varchar(10) not null,
    juno varchar(13) not null,
    rfcode varchar(8),
    lname varchar(20),
    primary key (member_mid, pliscode, juno)
);
